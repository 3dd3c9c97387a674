local P = ae.LuaJsonParser
local r = P:parse('{"a": [1, 2, {"b": true}]}')
local a = P:get_object_item(r, 'a')
P:add_item_to_array(a, r, 1)
P:add_item_to_object(P:create_object(), 'k', a, 0)
print(P:print(r, 1))
P:delete_root(a) P:delete_root(r) P:delete_root(r)
