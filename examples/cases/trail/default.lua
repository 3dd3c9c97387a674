-- A road laid by the script and a box that leaves the view: once the case has loaded, the script
-- lays a ribbon along five points over the ground (the scene file's "road" draws it), names the
-- box "target" as the scene's off-screen guidance target and switches guidance on. Its update
-- handler counts the frames and carries the box far to the right of the view at OUT_FRAME and back
-- at BACK_FRAME; while the box is out (and the platform has set the guidance to work), the engine's
-- wedge on the right edge of the view points at it. The show and hide handlers tell the platform.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("trail")
app:add_scene_from_json("scene.json", "trail")
app:active_scene_by_name("trail")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

-- The road's waypoints (world units, just above the ground) and its half width.
ROAD = {{-150, 1, 100}, {-75, 1, -50}, {0, 1, -120}, {75, 1, -50}, {150, 1, 100}}
ROAD_HALF_WIDTH = 12
-- Where the box stands, where it is carried, and in which frames.
HOME = {0, 30, 150}
AWAY = {1500, 30, 150}
OUT_FRAME = 10
BACK_FRAME = 30

local function tell_platform(state)
    local message = ae.MapData()
    message:put_string("guidance", state)
    app:get_lua_handler():send_message_tosdk(message)
end

function on_guidance_show() tell_platform("show") end
function on_guidance_hide() tell_platform("hide") end

app:set_script_loading_finish_handler(function()
    local scene = app:get_current_scene()
    local points = std.vector_ae__ARVec3_()
    for _, p in ipairs(ROAD) do points:push_back(ae.ARVec3(p[1], p[2], p[3])) end
    ae.ARUtils:build_mesh_from_bezier("road", points, ROAD_HALF_WIDTH)

    local handler = app:get_lua_handler()
    app:set_show_offscreen_button_handler(handler:register_handle("on_guidance_show"))
    app:set_hide_offscreen_button_handler(handler:register_handle("on_guidance_hide"))
    scene:set_offscreen_guidance_target("target")
    scene:set_show_offscreen_guidance(true)

    local target = scene:node_with_name("target")
    local frame = 0
    scene:set_update_handler(function()
        if frame == OUT_FRAME then
            target:set_position(AWAY[1], AWAY[2], AWAY[3])
        elseif frame == BACK_FRAME then
            target:set_position(HOME[1], HOME[2], HOME[3])
        end
        frame = frame + 1
    end)
end)
