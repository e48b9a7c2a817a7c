-- A big text returned from a function in a loop: 20,000 calls that each
-- return a text of 1 MB, stored in a variable by the caller.
local S = tonumber(arg[1]) or 1
local function same(text) return text end
local t = string.rep("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", 20000 * S)
local total = 0
for _ = 1, 20000 do
  local u = same(t)
  total = total + #u
end
print(total)
