-- The simulation step of interpreter/tests/scripts/sim_biquad_step.evx in Lua 5.4.
local TZERO = 0
local currentSimulationTime = 0.000125
local CLOCKAPHASE1 = 1
local CLOCKBPHASE1 = 0
local In_CLOCKA_0 = 0.750000
local In_CLOCKA_1 = 0.700000
local In_CLOCKA_2 = 0.650000
local Out_CLOCKA_1 = 0.310000
local Out_CLOCKA_2 = 0.290000
local Mid_CLOCKA_1 = -0.120000
local Mid_CLOCKA_2 = -0.110000
local count_CLOCKA_1 = 41
local count_CLOCKA_2 = 40
local C1 = 13.000000
local C2 = 230.000000
local C3 = 75.000000
local C4 = 1.000000
local C5 = 1.000000
local C6 = 53.000000
local C7 = 99.000000
local C8 = 10.000000
local FilterType = 2
local Inverting = 3
local CornerFrequency = 1.500000
local counter = 0
local netlist = "lowpass_inv"
local who_I_am = "KVBQ01 001 Biquad Filter"
local loafvar0 = 100
local vtable_load = ";004;2;10;, 0.5000000 1.0000000 1.5000000 2.0000000"
local NumberOfParameters = 27
local simulationRunCount = 12
-- CAMg name =  Biquad1;
local L = 3.85
local function limit(v)
  if v > L then return L end
  if v < -L then return -L end
  return v
end
local function iround(x)
  if x >= 0 then return math.floor(x + 0.5) else return -math.floor(-x + 0.5) end
end
local function LutTextGetSize(t)
  local p1 = string.find(t, ";", 1, true)
  if not p1 then return 0 end
  return tonumber(string.sub(t, p1 + 1, p1 + 3)) or 0
end
local function LutTextGetValue(i, t)
  local p1 = string.find(t, ";", 1, true)
  local p2 = p1 and string.find(t, ";", p1 + 1, true)
  local p3 = p2 and string.find(t, ";", p2 + 1, true)
  if not p3 then return 0 end
  local w = tonumber(string.sub(t, p3 + 1, p3 + 2)) or 0
  local comma = string.find(t, ",", 1, true)
  if not comma or w == 0 then return 0 end
  local pos = comma + 2 + w * i
  local field = string.sub(t, pos, pos + w - 1)
  return tonumber(string.match(field, "^%s*[-+]?[%d.]+")) or 0
end
local k = C1 / C2
local a = C3 / C4 * k
local g = C5 / C6
local damp = C7 / C8 / 7
local sign = 1
if netlist == "lowpass_inv" or netlist == "highpass_inv" then sign = -1 end
local mid = Mid_CLOCKA_1
local out = Out_CLOCKA_1
local count = iround(count_CLOCKA_1)
if TZERO == 1 then
  mid = 0
  out = 0
  count = 0
elseif CLOCKAPHASE1 == 1 then
  mid = limit(Mid_CLOCKA_1 - k * (out + sign * g * In_CLOCKA_0 / k * k))
  out = limit(out + k * (mid * a - damp * k * out))
  count = count + 1
end
local index = count % LutTextGetSize(vtable_load)
local level = LutTextGetValue(index, vtable_load)
return "Out " .. string.format("%2.10f", out) .. " Mid " .. string.format("%2.10f", mid) ..
       " count " .. string.format("%d", count) .. " Level " .. string.format("%2.10f", level)
