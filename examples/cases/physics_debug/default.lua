-- What the physics sees, as lines over the camera: the case's scene is drawn by the engine stage,
-- which sits between the camera and the output. The scene file places a camera above and two
-- nodes that draw nothing; once the case has loaded, the script gives the scene a physics world
-- under gravity with a static ground slab (800 x 20 x 800, its top at y = 0) and a dynamic box of
-- edge 200 standing on it, and shows the world's debug lines in wireframe mode.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("physics_debug")
app:add_scene_from_json("scene.json", "physics_debug")
app:active_scene_by_name("physics_debug")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

-- Bodies sized explicitly: the nodes have no model to fit a shape to.
local function add_box(node, physics_type, mass, edges)
    node:create_physics_body({physics_type = physics_type, shape_type = "box", mass = mass,
                              enable_auto_fit = 0, box_length = edges})
end

app:set_script_loading_finish_handler(function()
    local scene = app:get_current_scene()
    scene:create_physics_world(ae.ARVec3(0, -9.8, 0))
    -- Bullet's debug-mode bits: 1 draws every body in wireframe.
    scene:get_physics_world():set_debug_draw_mode(1)
    add_box(scene:node_with_name("ground"), "static", 0, ae.ARVec3(800, 20, 800))
    add_box(scene:node_with_name("box"), "dynamic", 1, ae.ARVec3(200, 200, 200))

    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
