-- A box falls onto the ground: the scene file places a camera, a grey ground slab whose top lies
-- in the plane y = 0, a red box of edge 1 above it and a blue flag beside it, all drawn unlit.
-- Once the case has loaded, the script gives the scene a physics world under gravity, the slab a
-- static body and the box a dynamic one, each fitted to its cube; the box's collision handler
-- hides the flag at the first report, when the box reaches the ground. The box comes to rest
-- standing on the ground, its centre at y = 0.5.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("physics_drop")
app:add_scene_from_json("scene.json", "physics_drop")
app:active_scene_by_name("physics_drop")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

app:set_script_loading_finish_handler(function()
    local scene = app:get_current_scene()
    local flag = scene:node_with_name("flag")
    scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
    -- mass, restitution, friction: the ground does not move, and neither slab nor box bounces.
    scene:node_with_name("ground"):create_physics_body(0, 0, 0.5, "static", "box")
    scene:node_with_name("box"):create_physics_body({mass = 1, restitution = 0, friction = 0.5,
                                                     physics_type = "dynamic", shape_type = "box"},
        function(name, other)
            flag:set_visible(false)
        end)

    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
