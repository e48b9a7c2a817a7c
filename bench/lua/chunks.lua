-- Chunk access: the k-th word, item and line of texts of 100 chunks each.
local S = tonumber(arg[1]) or 1
local function nth(text, pattern, k)
  local i = 0
  for piece in string.gmatch(text, pattern) do
    i = i + 1
    if i == k then return piece end
  end
  return ""
end
local w, it, l = {}, {}, {}
for k = 1, 100 do w[k] = "w" .. k; it[k] = "i" .. k; l[k] = "l" .. k end
local words = table.concat(w, " ") .. " "
local items = table.concat(it, ",") .. ","
local lines = table.concat(l, "\n") .. "\n"
local total = 0
for i = 1, 70000 * S do
  local k = i % 100 + 1
  total = total + #nth(words, "(%S+)", k) + #nth(items, "([^,]*),", k) + #nth(lines, "([^\n]*)\n", k)
end
print(total)
