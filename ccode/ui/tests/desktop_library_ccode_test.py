#!/usr/bin/env python3
"""The C code of a circuit built from the CAM library, as a user makes it.

KD20 on an X server of the test's own (app/ui/tests/desktop_session.py) opens
a copy of EXAMPLE (the library's anti-aliasing filter into a gain stage on a
KV641R4); Dynamic Config. > Algorithmic Method... opens Generate C Code, whose
default button writes the four files beside the circuit. They compile as C99
without a warning (gcc -pedantic, every warning an error) with a host program
that calls the library CAMs' functions, and each call's change fits the
chip's stream: the filter's corner and the gain come back as the library
realises them, and the stream holds the header and the changed bytes.

    desktop_library_ccode_test.py KD20 EXAMPLE WORK_FOLDER GCC
"""
import os
import shutil
import subprocess
import sys
import unittest

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "app", "ui", "tests"))
import desktop_session as ds  # noqa: E402

KD20, EXAMPLE, WORK, GCC = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
del sys.argv[1:5]

WINDOW = (0, 0, 1200, 900)

HOST = r"""#include <stdio.h>
#include "CAMCode.h"

int main(void)
{
   int count = 0;
   double f, g;
   kv_InitializeZephanReconfigData(kv_Zephan);
   f = kv_FilterBiquad_SetLowPass(kv_Zephan_AntiAlias1, 8.0, 1.2, 2.0);
   g = kv_GainInv_SetGain(kv_Zephan_Gain1, 2.5);
   kv_GetZephanReconfigData(kv_Zephan, &count);
   printf("%.4f %.4f %d\n", f, g, count);
   return 0;
}
"""


def setUpModule():
    global server, kd20
    server, display = ds.start_x_server()
    env = ds.session_environment(WORK, display)
    shutil.copy(EXAMPLE, os.path.join(WORK, "filter.kd2"))
    os.chdir(WORK)
    kd20 = ds.Kd20(dbus.SessionBus(), env, WINDOW, KD20, ("filter.kd2",))
    kd20.pause = 0.15


def tearDownModule():
    if globals().get("kd20"):
        kd20.quit()
    server.terminate()
    server.wait()


class LibraryCCode(unittest.TestCase):
    def tearDown(self):
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, self.id().split(".")[-1] + ".png"))

    def window(self, caption):
        found = ds.wait_for(lambda: kd20.windows(caption), 20)
        self.assertTrue(found, caption + " shows")
        return found[0]

    def test_generated_code_compiles_and_sets_the_library_cams(self):
        before = set(kd20.windows())
        kd20.keys("alt+d", clear=False)
        menu = kd20.wait_menu(before, 3)
        self.assertIsNotNone(menu, "the Dynamic Config. menu")
        kd20.choose(menu, 0)
        dialog = self.window("Generate C Code")
        ds.grab(kd20.env["DISPLAY"]).save_png(os.path.join(WORK, "generate_c_code.png"))
        kd20.keys("Return", window_id=dialog, clear=False)
        done = self.window("KorvaneDesigner2")
        kd20.keys("Return", window_id=done, clear=False)
        kd20.keys("Escape", window_id=dialog, clear=False)
        self.assertTrue(kd20.wait_window_gone("Generate C Code", 10), "the dialog closes")

        with open(os.path.join(WORK, "CAMCode.h"), encoding="latin-1") as f:
            header = f.read()
        for name in ("kv_FilterBiquad_SetLowPass(", "kv_GainInv_SetGain("):
            self.assertIn(name, header)
        with open(os.path.join(WORK, "host.c"), "w") as f:
            f.write(HOST)
        built = subprocess.run([GCC, "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror",
                                "ApiCode.c", "CAMCode.c", "host.c", "-lm", "-o", "host"],
                               cwd=WORK, capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stderr)
        ran = subprocess.run([os.path.join(WORK, "host")], capture_output=True, text=True,
                             timeout=20)
        self.assertEqual(ran.returncode, 0, ran.stderr)
        corner, gain, count = ran.stdout.split()
        # 8 kHz realised within a per cent at the chip's 1 MHz clock A; 2.5 is 5/2 exactly.
        self.assertLess(abs(float(corner) - 8.0), 0.08, ran.stdout)
        self.assertEqual(gain, "2.5000")
        # The header (synch byte, Address1, control byte) and at least one block of a byte.
        self.assertGreaterEqual(int(count), 3 + 5, ran.stdout)


if __name__ == "__main__":
    unittest.main()
