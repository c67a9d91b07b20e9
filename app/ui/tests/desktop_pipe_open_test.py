#!/usr/bin/python3
"""File > Open of a circuit that is a pipe: the box says it is not a regular file, a Return
closes it and the program answers afterwards (opening a pipe for reading waits for a writer,
which held the window for ever).

KD20 on an X server of the test's own (desktop_session.py); the file dialog and the box are
the real ones, answered with the keys a user types.

    desktop_pipe_open_test.py KD20 WORK_FOLDER
"""
import os
import sys
import unittest

import dbus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session as ds  # noqa: E402

KD20, WORK = sys.argv[1], sys.argv[2]
del sys.argv[1:3]

WINDOW = (0, 0, 1200, 800)


def setUpModule():
    global server, kd20
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20)


def tearDownModule():
    if globals().get("kd20"):
        kd20.quit()
    server.terminate()
    server.wait()


class PipeOpen(unittest.TestCase):
    def test_a_pipe_is_refused_with_a_box_that_a_return_closes(self):
        pipe = os.path.join(WORK, "from-an-archive.kd2")
        if os.path.exists(pipe):
            os.remove(pipe)
        os.mkfifo(pipe)
        kd20.keys("ctrl+o")
        dialog = kd20.wait_window("Open")
        self.assertIsNotNone(dialog, "File > Open shows its dialog")
        kd20.focus(dialog)
        kd20.type_text(pipe)
        kd20.keys("Return", window_id=dialog, clear=False)
        box = kd20.wait_window("KorvaneDesigner2", 10)
        self.assertIsNotNone(box, "the refusal's box shows")
        picture = ds.grab(kd20.env["DISPLAY"], kd20.geometry(box))
        picture.save_png(os.path.join(WORK, "pipe-refused.png"))
        kd20.keys("Return", window_id=box, clear=False)
        self.assertTrue(kd20.wait_window_gone("KorvaneDesigner2", 10), "a Return closes the box")
        self.assertTrue(kd20.answers(), "the program answers after the box")
        self.assertEqual(kd20.get("/Application/Document", "IDocument", "FullName"), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
