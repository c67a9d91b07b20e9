// PortCheck: finds the physical addresses of the parallel ports LPT1 to LPT3.
#pragma once

#include <string>

namespace PortCheck
{
   // ERROR_SUCCESS and the address when the port was found.
   int FindParallelPort(const std::string& name, WORD& address);
   // Whether the named parallel port is present.
   int CheckParallelPort(const std::string& name);
}
