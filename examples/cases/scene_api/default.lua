-- A world put together by the script through the scene API: the scene file holds only a camera,
-- lights, a green ground slab whose top lies in the plane y = 0 and a hidden grey box of edge 1,
-- the template (glTF models written by tools/scene_api_case_res.py). Once the scene has loaded, the
-- script hangs an empty group under the root node, clones the box into it twice and shows them:
-- box_a high above the ground, textured red, and box_b resting beside it. A physics world under
-- gravity gives the ground a static body and box_a a dynamic one, so box_a falls and comes to rest
-- on the ground, its centre at y = 0.5.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("scene_api")
app:add_scene_from_json("scene.json", "scene_api")
app:active_scene_by_name("scene_api")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

app:set_script_loading_finish_handler(function()
    local scene = app:get_current_scene()
    local group = scene:create_empty_node({name = "group"})
    scene:get_root_node():add_sub_node(group)
    group:set_visible(true)

    local box_a = scene:clone_node("box", "box_a")
    local box_b = scene:clone_node("box", "box_b")
    for _, box in ipairs({box_a, box_b}) do
        group:add_sub_node(box)
        box:set_visible(true)
    end
    box_a:set_position(0, 4, 0)
    box_b:set_position(1.5, 0.5, 0)
    box_a:get_material(""):set_texture("res/red.png", "s_texColor", 0)

    scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
    -- mass, restitution, friction: the ground does not move, and neither ground nor box bounces.
    scene:node_with_name("ground"):create_physics_body(0, 0, 0.5, "static", "box")
    box_a:create_physics_body(1, 0, 0.5, "dynamic", "box")

    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
