-- Number formatting: a fraction and an integer made text and joined, N times.
-- Integral results print without a decimal point, as in the other versions.
local S = tonumber(arg[1]) or 1
local function num(x)
  if x == math.floor(x) then return string.format("%d", x) end
  return (string.format("%.6f", x):gsub("0+$", ""))
end
local total = 0
for i = 1, 700000 * S do
  local s = num(i * 1.5) .. ":" .. i
  total = total + #s
end
print(total)
