-- String building by appending a short text N times (a buffer table, the
-- usual Lua form of an appended text).
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 8000000 * S do parts[i] = "ab" end
print(#table.concat(parts))
