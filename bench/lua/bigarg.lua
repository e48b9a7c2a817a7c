-- A big text passed to a function in a loop: 20,000 calls with a text of
-- 1 MB that neither side changes.
local S = tonumber(arg[1]) or 1
local function sizeOf(text) return #text end
local t = string.rep("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", 20000 * S)
local total = 0
for _ = 1, 20000 do total = total + sizeOf(t) end
print(total)
