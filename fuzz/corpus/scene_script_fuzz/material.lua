box = scene:node_with_name("box")
ok, material = pcall(function() return box:get_material("") end)
if ok and material then
    print(material:set_texture("x.png", "s_texColor", -3))
    print(material:set_texture("../../../etc/passwd", "map", 1e20, true))
    print(material:replace_texture("", "", nil))
    print(material:set_texture_id(-1, "map"), material:set_texture_id(2147483647, "s_texColor"))
    material:set_uniform_vec4(string.rep("u", 1000), ae.ARVec4(0 / 0, 1e38, -1e38, 0))
    material:set_shader("")
    material:set_property_bool("fade/enabled", true)
    scene:remove_node_by_name("box")
    function after_frame()
        material:set_shader("unlit")
        print(material:get_property_bool("fade/enabled"))
    end
end
