// kdcgen: the C code generator's driver (docs/kdcgen.md).
//
//   kdcgen [options] FILE.kd2 [FOLDER]   loads the circuit, routes every chip and writes
//                                        ApiCode.h/.c and CAMCode.h/.c into FOLDER (default:
//                                        the circuit file's folder)
//   kdcgen example OUT.kd2               writes the C code example circuit
//
// Options (the C code options of the circuit):
//   --prefix TEXT            prefix of every generated name (kv_)
//   --truncate N             names cut to N characters (off)
//   --crc none|speed|size    CRC16 code: none, table (512 bytes) or bitwise loop (none)
//   --force-chip-clocks      the clock-enable bits of every chip's stream forced on
//   --api NAME, --cam NAME   base names of the API and the CAM-functions files (ApiCode,
//                            CAMCode), or one by one: --api-header, --api-source,
//                            --cam-header, --cam-source
//   --primary CHIP=on|off    primary configuration data of a chip (on)
//   --clocks CHIP=on|off     clock management code of a chip (off)
//   --buffer CHIP=SIZE       a fixed reconfiguration buffer of SIZE bytes (64)
//   --grow CHIP=SIZE:STEP    a buffer of SIZE bytes that grows by STEP bytes
//   --force                  replace files that exist
//
// Exit status: 0 written, 1 the circuit could not be loaded or the code not
// generated or written (the message says why), 2 usage.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunKdcgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
