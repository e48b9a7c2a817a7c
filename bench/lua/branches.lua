-- Branching: i mod 10, an if / else if / else chain and a switch with
-- fall-through in each pass (the switch as a chain of comparisons).
local S = tonumber(arg[1]) or 1
local total = 0
for i = 1, 2000000 * S do
  local r = i % 10
  if r < 3 then total = total + 1
  elseif r < 6 then total = total + 2
  else total = total + 3 end
  if r == 0 or r == 1 then total = total + 10
  elseif r == 7 then total = total + 20 + 30
  else total = total + 30 end
end
print(total)
