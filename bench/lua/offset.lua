-- Offset: the position of a substring near the end of a long text, N times.
local S = tonumber(arg[1]) or 1
local t = string.rep("abcdefghij", 2000) .. "needle" .. "abc"
local total = 0
for _ = 1, 60000 * S do total = total + string.find(t, "needle", 1, true) end
print(total)
