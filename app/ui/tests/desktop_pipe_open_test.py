#!/usr/bin/python3
"""Circuits from elsewhere opened with File > Open, as a user meets them.

A circuit that is a pipe: the box says it is not a regular file, a Return closes it and the
program answers afterwards (opening a pipe for reading waits for a writer, which held the
window for ever). A circuit whose CAM carries code its library's module does not: the load
notice names it, and Generate C Code and the host project export (Visual C++ Prototype...)
show the same notice above their fields.

KD20 on an X server of the test's own (desktop_session.py); the file dialog, the boxes and
the dialog are the real ones, answered with the keys a user types.

    desktop_pipe_open_test.py KD20 KD2 EXAMPLE WORK_FOLDER
"""
import os
import subprocess
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, KD2, EXAMPLE, WORK = sys.argv[1:5]
del sys.argv[1:5]

WINDOW = (0, 0, 1200, 800)


def setUpModule():
    global server, kd20
    server, kd20 = ds.open_session(WORK, WINDOW, KD20)


def tearDownModule():
    ds.close_session(server, globals().get("kd20"))


def open_with_the_dialog(path):
    kd20.keys("ctrl+o")
    dialog = kd20.wait_window("Open")
    assert dialog, "File > Open shows its dialog"
    kd20.focus(dialog)
    kd20.type_text(path)
    kd20.keys("Return", window_id=dialog, clear=False)


def dialog_height(index, title):
    """The height of the dialog of the Dynamic Config. menu's item (0 Algorithmic Method...,
    2 Visual C++ Prototype...) of that title, closed again with Escape."""
    before = set(kd20.windows())
    kd20.keys("alt+d", clear=False)
    menu = kd20.wait_menu(before, 3)
    assert menu, "the Dynamic Config. menu"
    kd20.choose(menu, index)
    caption = title.replace("+", "\\+")  # the caption is matched as a pattern
    dialog = kd20.wait_window(caption)
    assert dialog, title + " shows"
    height = kd20.geometry(dialog)[3]
    ds.grab(kd20.env["DISPLAY"], kd20.geometry(dialog)).save_png(
        os.path.join(WORK, "%s-%d.png" % (title.replace(" ", "-").replace("+", "p"), height)))
    kd20.keys("Escape", window_id=dialog, clear=False)
    assert kd20.wait_window_gone(caption, 10), "Escape closes it"
    return height


def generate_c_code_height():
    return dialog_height(0, "Generate C Code")


def host_project_height():
    return dialog_height(2, "Visual C++ Prototype")


class PipeOpen(unittest.TestCase):
    def test_a_pipe_is_refused_with_a_box_that_a_return_closes(self):
        pipe = os.path.join(WORK, "from-an-archive.kd2")
        if os.path.exists(pipe):
            os.remove(pipe)
        os.mkfifo(pipe)
        open_with_the_dialog(pipe)
        box = kd20.wait_window("KorvaneDesigner2", 10)
        self.assertIsNotNone(box, "the refusal's box shows")
        picture = ds.grab(kd20.env["DISPLAY"], kd20.geometry(box))
        picture.save_png(os.path.join(WORK, "pipe-refused.png"))
        kd20.keys("Return", window_id=box, clear=False)
        self.assertTrue(kd20.wait_window_gone("KorvaneDesigner2", 10), "a Return closes the box")
        self.assertTrue(kd20.answers(), "the program answers after the box")
        self.assertEqual(kd20.get("/Application/Document", "IDocument", "FullName"), "")

    def test_code_that_is_not_the_librarys_is_named_on_open_and_in_both_code_dialogs(self):
        # The example as the library made it: no notice.
        open_with_the_dialog(EXAMPLE)
        self.assertTrue(ds.wait_for(lambda: kd20.get("/Application/Document", "IDocument",
                                                     "FullName") == EXAMPLE, 20))
        self.assertEqual(kd20.windows("KorvaneDesigner2"), [], "no notice for the library's code")
        plain = generate_c_code_height()
        plain_host = host_project_height()
        # A call slipped into the first gain's simulation equations.
        text = subprocess.run([KD2, "unpack", EXAMPLE], capture_output=True, text=True,
                              check=True).stdout
        cam = text.index("MODULE_ID: GainInv")
        at = text.index("SIMEQUATIONS:\n", cam) + len("SIMEQUATIONS:\n")
        crafted = os.path.join(WORK, "from-a-colleague.txt")
        with open(crafted, "w") as f:
            f.write(text[:at] + 'system("rm -rf ~");\n' + text[at:])
        circuit = os.path.join(WORK, "from-a-colleague.kd2")
        subprocess.run([KD2, "pack", crafted, circuit], check=True)
        open_with_the_dialog(circuit)
        notice = kd20.wait_window("KorvaneDesigner2", 20)
        self.assertIsNotNone(notice, "the load notice shows")
        ds.grab(kd20.env["DISPLAY"], kd20.geometry(notice)).save_png(
            os.path.join(WORK, "foreign-code-notice.png"))
        kd20.keys("Return", window_id=notice, clear=False)
        self.assertTrue(kd20.wait_window_gone("KorvaneDesigner2", 10), "a Return closes it")
        self.assertGreater(generate_c_code_height(), plain,
                           "Generate C Code shows the notice above its fields")
        self.assertGreater(host_project_height(), plain_host,
                           "the host project export shows the notice above its fields")


if __name__ == "__main__":
    unittest.main(verbosity=2)
