local v = std.vector_ae__ARVec3_() v:push_back(ae.ARVec3(1, 2, 3)) v[0] = nil v[2^31 - 1] = ae.ARVec3()
local i = std.vector_int_:new() i:push_back(3.9) print(i[-1], i[0]) i:delete() i:size()
local s = std.vector_std__string_() s:push_back(nil) s[0] = 12 local f = std.vector_float_() f:emplace_back(0.1)
for n = 1, 1e9 do f:push_back(n) end
