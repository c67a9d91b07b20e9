#!/usr/bin/python3
"""Zoom In (I) and Zoom Out (O) keep the object at the view's centre there.

KD20 on an X server of the test's own (desktop_session.py). A copy of the
example is pasted with its centre at the centre of the view and one of its
CAMs is moved to the chip's centre; whether the CAM lies under a point of the
screen is what the hover says there. I doubles the CAM around the centre, O
halves it; an O that the sheet's corner stops from keeping the centre (the
view cannot scroll before the sheet's start) is undone by the I after it.

    desktop_zoom_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1900, 1150)
DRAG_HINT = "Use mouse to drag object in workspace"


def setUpModule():
    global server, kd20
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.1)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def view_box():
    """The view's sheet on the screen: where the window shows the sheet's
    ground (the colour most of the window has) from edge to edge through the
    window's middle."""
    picture = ds.grab(kd20.env["DISPLAY"], WINDOW)
    middle_x, middle_y = picture.width // 2, picture.height // 2
    column = [picture.pixel(middle_x, y) for y in range(picture.height)]
    ground = max(set(column), key=column.count)
    rows = [y for y, c in enumerate(column) if c == ground]
    columns = [x for x in range(picture.width) if picture.pixel(x, middle_y) == ground]
    return (WINDOW[0] + columns[0], WINDOW[1] + rows[0], columns[-1] - columns[0] + 1,
            rows[-1] - rows[0] + 1)


def box_of(obj, iface):
    return tuple(float(kd20.get(obj, iface, p)) for p in ("Left", "Top", "Width", "Height"))


class ZoomKeepsTheCentre(unittest.TestCase):
    def on_cam(self, point):
        """Whether the hover at the screen point says that a CAM is there."""
        kd20.clear_status()
        kd20.move_to_screen(*point)
        return ds.wait_for(lambda: kd20.status() == DRAG_HINT, 1.5, 0.05) is not None

    def assertCentred(self, inside, outside, zoom):
        self.assertTrue(self.on_cam(self.centre), "%s: the CAM at the centre" % zoom)
        self.assertTrue(self.on_cam(inside), "%s: the CAM reaches %s" % (zoom, inside))
        self.assertFalse(self.on_cam(outside), "%s: the CAM ends before %s" % (zoom, outside))

    def zoom(self, key):
        kd20.keys(key)

    def test_in_and_out_keep_the_centre(self):
        # The window at its place and size, laid out: the same view twice.
        self.assertTrue(ds.wait_for(lambda: kd20.geometry(kd20.window_id) == WINDOW, 20))
        seen = [None]

        def settled():
            box, seen[0] = seen[0], view_box()
            return box == seen[0]

        self.assertTrue(ds.wait_for(settled, 20, 0.3), "the view keeps its place")
        view = seen[0]
        self.centre = ds.middle(view)
        # A copy of the example lands with its centre under the click: at the
        # view's centre (a second one, up right, gives the sheet's scale).
        sheet = ds.pasted_copies(kd20, EXAMPLE, [
            (self.centre[0] - WINDOW[0], self.centre[1] - WINDOW[1]),
            (self.centre[0] - WINDOW[0] + view[2] * 3 // 10, view[1] - WINDOW[1] + view[3] // 5)])
        chip = [c for c in kd20.chips()
                if ds.middle(sheet.box(*box_of(c, "IChip"))) == self.centre][0]
        _, _, chip_width, chip_height = box_of(chip, "IChip")
        cams = kd20.get(chip, "IChip", "Cams")
        cam = [c for c in kd20.items(cams, "ICams") if str(kd20.get(c, "ICam", "Name")) == "Amp1"][0]
        _, _, width, height = box_of(cam, "ICam")
        kd20.set(cam, "ICam", "Left", chip_width / 2 - width / 2)
        kd20.set(cam, "ICam", "Top", chip_height / 2 - height / 2)
        half = height / 2 * sheet.scale[1]  # the CAM's half height on the screen
        self.assertGreater(half, 6)
        x = self.centre[0]
        inside = (x, self.centre[1] - int(half * 1.5))   # inside at twice the size
        near = (x, self.centre[1] - int(half * 0.6))     # inside at half the size
        self.assertCentred(near, inside, "zoom 1")

        self.zoom("i")
        self.assertCentred(inside, (x, self.centre[1] - int(half * 2.6)), "I: zoom 2")
        self.zoom("o")
        self.assertCentred(near, inside, "O: zoom 1")
        # Half the size would put the sheet's start right of the view's left
        # edge: the view stops at the sheet's corner. The I after it brings
        # the view back as it was.
        self.zoom("o")
        self.zoom("i")
        self.assertCentred(near, inside, "O and I: zoom 1")


if __name__ == "__main__":
    unittest.main(verbosity=2)
