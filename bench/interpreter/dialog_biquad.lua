-- The dialog-equation program of interpreter/tests/scripts/dialog_biquad.evx in Lua 5.4,
-- computing the same reply, for the side-by-side benchmark.
local NumberOfParameters = 16
local clocka = 1000000
local clockb = 1000000
local clockc = 250000
local clockd = 1000000
local GBW_MHz = 2.500000
local firstTime = 0
local coreChoppingOn = 0
local FilterType = 1
local Inverting = 2
local ClockSource = 1
local CornerFrequency = 1.50000
local Gain = 2.000000
local Q = 0.7071068
local Gain_upper_limit = 20.00000
local Gain_lower_limit = 0.1000000
local lowpass_available = 1
local highpass_available = 1
local lowpass_inv_available = 1

local capMax = 255
local pi2 = 2 * math.pi
local fabs, tan, atan, floor = math.abs, math.tan, math.atan, math.floor

local function iround(x)
  if x >= 0 then return floor(x + 0.5) else return -floor(-x + 0.5) end
end

local function BestRatio(r)
  local best = 1e30
  local num, den = 1, 1
  for d = 1, 255 do
    local n = iround(r * d)
    if not (n < 1 or n > 255) then
      local err = fabs(n / d - r) / r
      if err < best then
        best = err
        num = n
        den = d
      end
    end
  end
  return best, num, den
end

local function SampleClock(source)
  if source == 1 then return clocka
  elseif source == 2 then return clockb
  elseif source == 3 then return clockc end
  return clockd
end

local function Num(v, decimals)
  return string.format("%." .. decimals .. "f", v)
end

local function Cap(name, value)
  return " CAPACITOR: " .. name .. " " .. string.format("%d", value)
end

local fs = SampleClock(ClockSource)
local f0 = CornerFrequency * 1000
local maxF0 = fs / 64000
local minF0 = fs / 40000000
if f0 > maxF0 * 1000 then f0 = maxF0 * 1000 end

local wd = pi2 * f0
local wa = 2 * fs * tan(wd / (2 * fs))
local k = wa / fs

local g = Gain
if g > Gain_upper_limit then g = Gain_upper_limit end
if g < Gain_lower_limit then g = Gain_lower_limit end

local e1, c1, c2 = BestRatio(k * 6)
local e2, c3, c4 = BestRatio(Q / k)
local e3, c5, c6 = BestRatio(g * k)
local damping = 1 / Q
local e4, c7, c8 = BestRatio(damping * 7)

local kr = c1 / c2 / 6
local qr = c3 / c4 * kr
local gr = c5 / c6 / kr
local f0r = fs * 2 * atan(kr / 2) / pi2

local divisor = 1
local bestRate = 1e30
for dv = 1, 255 do
  local rate = fs / dv / f0r
  if rate < 50 then break end
  local off = fabs(rate - 100)
  if off < bestRate then
    bestRate = off
    divisor = dv
  end
end
local divisorText = "COUNTER: divisor " .. string.format("%d", divisor)

local netlist = "lowpass"
if FilterType == 2 then netlist = "highpass" end
if Inverting == 2 and lowpass_inv_available == 1 then netlist = netlist .. "_inv" end

local worst = e1
if e2 > worst then worst = e2 end
if e3 > worst then worst = e3 end
if e4 > worst then worst = e4 end

local reply = "DIALOGITEMS: Biquad CIRCUIT: " .. netlist
reply = reply .. Cap("C1", c1) .. Cap("C2", c2) .. Cap("C3", c3) .. Cap("C4", c4)
reply = reply .. Cap("C5", c5) .. Cap("C6", c6) .. Cap("C7", c7) .. Cap("C8", c8)
reply = reply .. " VALUE: CornerFrequency " .. Num(f0r / 1000, 3) .. " kHz"
reply = reply .. " VALUE: Gain " .. Num(gr, 3)
reply = reply .. " VALUE: Q " .. Num(qr, 3)
reply = reply .. " PLIMITS: CornerFrequency " .. Num(minF0, 4) .. " " .. Num(maxF0, 4)
if worst > 0.05 then
  reply = reply .. " WARNING: ratio error " .. Num(worst * 100, 1) .. "%"
end
local notes = "biquad_lowpass"
if FilterType == 2 then notes = "biquad_highpass" end
reply = reply .. " NOTES: " .. notes .. " " .. divisorText
if coreChoppingOn == 1 then
  reply = reply .. " CODEGROUP: biquad_chopped"
else
  reply = reply .. " CODEGROUP: biquad_basic"
end
if firstTime == 1 then reply = reply .. " DONOTSIMULATE:" end
return reply
