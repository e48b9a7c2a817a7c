-- Replacing in a big text: every "needle" of a text of 200,000 lines
-- replaced by replaceText, 3 times.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 200000 * S do
  if i % 10 == 0 then
    parts[i] = "line " .. i .. " holds the needle among some filler words\n"
  else
    parts[i] = "line " .. i .. " holds nothing but some other filler words\n"
  end
end
local t = table.concat(parts)
local u
for _ = 1, 3 do u = string.gsub(t, "needle", "thread") end
print(#u .. " " .. (string.find(u, "thread", 1, true) or 0) .. " " .. (string.find(u, "needle", 1, true) or 0))
