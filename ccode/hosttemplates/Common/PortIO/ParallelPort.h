// ParallelPort: bit-bangs a parallel port ("PORTNAME" "LPT1", "DCLK" "5",
// "DIN" "2"; "PORTADDRESS" is found when the port opens).
#pragma once

#include "PortBase.h"

class ParallelPort : public PortBase
{
public:
   ParallelPort();
   virtual ~ParallelPort();

   virtual bool Open();
   virtual void Close();
   virtual bool IsOpen() const { return m_open; }
   virtual const char* GetPortType() const { return "PARALLEL"; }
   virtual ConfigureResult ConfigureData(const BYTE* data, int size, char destination, bool verify);
   virtual bool GetBoardVersion(std::string& version);
   virtual bool ReadADC(int channel, char* buffer, int size);

private:
   bool WriteByte(BYTE value, int din, int dclk);
   bool WriteDriverFiles();

   bool m_open;
   WORD m_address;
};
