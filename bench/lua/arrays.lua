-- Arrays: N elements set, then read back (string keys, like the other versions).
local S = tonumber(arg[1]) or 1
local n = 1000000 * S
local arr = {}
for i = 1, n do arr[tostring(i)] = i * 2 end
local total = 0
for i = 1, n do total = total + arr[tostring(i)] end
print(total)
