local f = loadstring(string.dump(function() return 1 end))
local g = load(function() return nil end)
print(pcall(dofile, 'x.lua'), loadfile('../y.lua'))
