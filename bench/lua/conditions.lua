-- Conditions: an if/else chain chosen by i mod 7.
local S = tonumber(arg[1]) or 1
local total = 0
for i = 1, 4000000 * S do
  local r = i % 7
  if r == 0 then total = total + 1
  elseif r == 1 then total = total + 2
  elseif r == 2 then total = total + 3
  elseif r == 3 then total = total + 4
  elseif r == 4 then total = total + 5
  elseif r == 5 then total = total + 6
  else total = total + 7 end
end
print(total)
