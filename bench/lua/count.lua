-- Counting loop with arithmetic: the sum of 1..N.
local S = tonumber(arg[1]) or 1
local total = 0
for i = 1, 10000000 * S do total = total + i end
print(total)
