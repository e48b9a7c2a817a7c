-- Switch: a switch on i mod 10 with constant cases and fall-through (Lua has
-- no switch: a chain of comparisons of the one subject).
local S = tonumber(arg[1]) or 1
local total = 0
for i = 1, 2000000 * S do
  local r = i % 10
  if r == 0 then total = total + 1
  elseif r == 1 or r == 2 then total = total + 2
  elseif r == 3 then total = total + 3 + 4
  elseif r == 4 then total = total + 4
  elseif r == 5 then total = total + 5
  else total = total + 6 end
end
print(total)
