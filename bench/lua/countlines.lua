-- Counting chunks of a big text: the number of lines, items, words and
-- characters of a text of 200,000 lines, 5 times.
local S = tonumber(arg[1]) or 1
local parts = {}
for i = 1, 200000 * S do parts[i] = "line " .. i .. ", some words, and more\n" end
local t = table.concat(parts)
local total = 0
for _ = 1, 5 do
  local _, lines = string.gsub(t, "\n", "")
  local _, commas = string.gsub(t, ",", "")
  local _, words = string.gsub(t, "%S+", "")
  total = total + lines + commas + 1 + words + #t
end
print(total)
