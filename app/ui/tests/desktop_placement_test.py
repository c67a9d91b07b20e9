#!/usr/bin/python3
"""A new CAM placed with the mouse, as a user meets it.

KD20 on an X server of the test's own (desktop_session.py): Insert New CAM
(M), a CAM of the browser's list, Create CAM; the new CAM follows the pointer
and shows nowhere else (no copy left where the command started), a click in
a chip drops it there, and the status bar no longer says "Place selection
with mouse." once the pointer moves on; over another CAM the drop is refused
with the reason in the status bar, and Esc takes the new CAM away.

    desktop_placement_test.py KD20 EXAMPLE WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]

WINDOW = (0, 0, 1400, 1000)
PASTES = ((420, 330), (1000, 700))
DRAG_HINT = "Use mouse to drag object in workspace"


def setUpModule():
    global server, kd20, sheet
    # The CAM's settings dialog does not open on creation (Preferences, CAM);
    # every step waits for what it expects.
    server, kd20 = ds.open_session(WORK, WINDOW, KD20, pause=0.15,
                                   kd20_ini="[Settings]\nCAM=0\n")
    sheet = ds.pasted_copies(kd20, EXAMPLE, PASTES)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def box_of(obj, iface):
    return tuple(float(kd20.get(obj, iface, p)) for p in ("Left", "Top", "Width", "Height"))


def cams_of(chip):
    return kd20.items(kd20.get(chip, "IChip", "Cams"), "ICams")


class NewCamPlacement(unittest.TestCase):
    def browser(self, before):
        """The CAM browser that opened since the windows of before."""
        found = ds.wait_for(lambda: [w for w in kd20.windows() if w not in before], 20)
        self.assertTrue(found, "the CAM browser opens")
        box = kd20.geometry(found[0])
        # Its lowest row: Create CAM, Archive CAM, Documentation, Close, Help.
        row = ds.wait_for(lambda: (lambda r: r if len(r) == 5 else None)(
            ds.bottom_row(kd20.env["DISPLAY"], box)), 5, 0.2)
        self.assertTrue(row, "the browser's buttons")
        return found[0], box, row

    def around(self, point):
        return (point[0] - 60, point[1] - 35, 120, 70)

    def new_cam_follows(self, point):
        """Insert New CAM, a CAM of the browser's list (typed to), Create CAM:
        the new CAM follows the pointer to the point."""
        before = set(kd20.windows())
        kd20.keys("m", clear=False)
        window, box, row = self.browser(before)
        kd20.click_screen(box[0] + box[2] * 6 // 10, box[1] + box[3] * 7 // 100)
        kd20.type_text("Sum")
        kd20.click_screen(*row[0])
        self.assertTrue(ds.wait_for(lambda: window not in kd20.windows(), 10),
                        "the browser closes")
        kd20.move_to_screen(*point)
        self.assertTrue(ds.wait_for(lambda: kd20.status() == "Place selection with mouse.", 10),
                        kd20.status())

    def test_a_drop_on_another_cam_is_refused_and_esc_takes_the_new_cam_away(self):
        chip = kd20.chips()[1]
        left, top, width, height = sheet.box(*box_of(chip, "IChip"))
        free = (left + width * 35 // 100, top + height * 72 // 100)
        gain = [c for c in cams_of(chip) if str(kd20.get(c, "ICam", "Name")) == "Gain1"][0]
        chip_left, chip_top = box_of(chip, "IChip")[:2]
        cam_left, cam_top, cam_width, cam_height = box_of(gain, "ICam")
        on_gain = ds.middle(sheet.box(chip_left + cam_left, chip_top + cam_top, cam_width,
                                      cam_height))
        empty = (left - 60, top + height // 2)  # the empty sheet beside the chip
        kd20.click_screen(*empty)  # nothing selected
        kd20.move_to_screen(WINDOW[0] + WINDOW[2] - 20, WINDOW[1] + WINDOW[3] - 5)
        area = (on_gain[0] - 80, on_gain[1] - 50, 160, 100)
        untouched = ds.grab(kd20.env["DISPLAY"], area)
        count = len(cams_of(chip))
        self.new_cam_follows(free)
        kd20.move_to_screen(*on_gain)

        def refused():
            text = kd20.status()
            return text.startswith("  Cannot place CAM '") and text.endswith(
                "' on another CAM.")

        self.assertTrue(ds.wait_for(refused, 10), kd20.status())
        kd20.click_screen(*on_gain)
        self.assertTrue(refused(), "the click drops nothing: " + kd20.status())
        self.assertEqual(len(cams_of(chip)), count)
        # Esc: the new CAM goes, and nothing of it stays on the screen.
        kd20.keys("Escape", clear=False)
        kd20.move_to_screen(WINDOW[0] + WINDOW[2] - 20, WINDOW[1] + WINDOW[3] - 5)
        self.assertTrue(ds.wait_for(lambda: ds.changed_box(
            untouched, ds.grab(kd20.env["DISPLAY"], area), area) is None, 10),
            "the sheet as before the command")
        self.assertEqual(len(cams_of(chip)), count)
        kd20.move_to_screen(*empty)
        self.assertTrue(ds.wait_for(lambda: kd20.status() == "For Help, Press F1", 10),
                        "Esc ends the placement: " + kd20.status())
        kd20.move_to_screen(*on_gain)
        self.assertTrue(ds.wait_for(lambda: kd20.status() == DRAG_HINT, 10),
                        "the hover over a CAM after Esc: " + kd20.status())

    def test_insert_new_cam_in_the_chip_s_menu_opens_the_browser(self):
        chip = kd20.chips()[0]
        left, top, width, height = sheet.box(*box_of(chip, "IChip"))
        point = (left + width * 3 // 10, top + height * 85 // 100)  # the empty lower left
        for attempt in range(3):
            # "Chip Settings", "Insert New CAM", "Write Configuration ...", "Delete Chip".
            menu = kd20.context_menu(point, 4)
            self.assertIsNotNone(menu, "try %d: the chip's menu" % attempt)
            before = set(kd20.windows())
            kd20.choose(menu, 1)
            window, _, row = self.browser(before)
            kd20.click_screen(*row[3])  # Close
            self.assertTrue(ds.wait_for(lambda: window not in kd20.windows(), 10),
                            "try %d: Close closes the browser" % attempt)

    def test_the_new_cam_shows_only_where_it_is_dropped(self):
        chip = kd20.chips()[0]
        left, top, width, height = sheet.box(*box_of(chip, "IChip"))
        drop = (left + width * 35 // 100, top + height * 72 // 100)  # the chip's empty lower left
        kd20.move_to_screen(drop[0] + 150, drop[1])
        # Where the browser's Create CAM button lies over the sheet: the sheet
        # there before the command.
        before = set(kd20.windows())
        kd20.keys("m", clear=False)
        window, _, row = self.browser(before)
        create, close = row[0], row[3]
        kd20.click_screen(*close)
        self.assertTrue(ds.wait_for(lambda: window not in kd20.windows(), 10))
        kd20.move_to_screen(drop[0] + 150, drop[1])
        untouched = ds.grab(kd20.env["DISPLAY"], self.around(create))

        count = len(cams_of(chip))
        self.new_cam_follows(drop)
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "following.png"))
        # Nothing of it where the command started.
        self.assertIsNone(ds.changed_box(untouched, ds.grab(kd20.env["DISPLAY"],
                                                            self.around(create)),
                                         self.around(create)),
                          "no copy of the CAM where the command started")

        kd20.click_screen(*drop)
        self.assertTrue(ds.wait_for(lambda: len(cams_of(chip)) == count + 1, 10),
                        "the click drops it into the chip")
        (new,) = [c for c in cams_of(chip) if str(kd20.get(c, "ICam", "Name")).startswith("Sum")]
        chip_left, chip_top = box_of(chip, "IChip")[:2]
        cam_left, cam_top, cam_width, cam_height = box_of(new, "ICam")
        x, y, w, h = sheet.box(chip_left + cam_left, chip_top + cam_top, cam_width, cam_height)
        self.assertTrue(x < drop[0] < x + w and y < drop[1] < y + h,
                        "it lies under the click: %s %s" % ((x, y, w, h), drop))
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "dropped.png"))
        # The pointer moves on over the empty sheet: the drag's text is gone.
        kd20.move_to_screen(left + width + 60, top + height + 60)
        self.assertTrue(ds.wait_for(lambda: kd20.status() == "For Help, Press F1", 10),
                        kd20.status())


if __name__ == "__main__":
    unittest.main(verbosity=2)
