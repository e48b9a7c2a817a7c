-- Successive lineOffset matches: every line holding "needle" of a text of
-- 100,000 lines, each search skipping the lines up to the previous match.
local S = tonumber(arg[1]) or 1
local lines = {}
for i = 1, 100000 * S do
  if i % 10 == 0 then
    lines[i] = "line " .. i .. " holds the needle among some filler words"
  else
    lines[i] = "line " .. i .. " holds nothing but some other filler words"
  end
end
local skip, found = 0, 0
while true do
  local p = 0
  for k = skip + 1, #lines do
    if string.find(lines[k], "needle", 1, true) then
      p = k - skip
      break
    end
  end
  if p == 0 then break end
  skip = skip + p
  found = found + 1
end
print(found .. " " .. skip)
