-- A hat on the tracked head: the scene file holds the hat (res/hat.gltf, written by
-- tools/head_case_res.py, standing above its origin) and a light from the camera's side; with no
-- camera of its own the scene gets the default one. The face data handler turns each tracked face
-- into message 1902, and the hat follows the first head's pose, hidden while no face is tracked.
-- The engine stage draws the world from the camera frame; the stage shows the world alone, so the
-- case lays it over a copy of the frame itself (res/shader/over_camera.frag) on the way out.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("head")
app:add_scene_from_json("scene.json", "head")
app:active_scene_by_name("head")

local fm = ae.FilterManager:get_instance()
local frame = fm:create_filter("Tex2DFilter", "head_camera")
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
local over = fm:create_filter_by_fragment_shader("OverCamera", "head_over_camera", "over_camera.frag", 2)
fm:connect_filter_to_camera(frame)
fm:connect_filters_by_id(frame, engine)
fm:connect_filters_by_id(frame, over)
fm:connect_filters_by_id(engine, over)
fm:connect_filter_to_output(over)

-- Taken now, so that the faces of the first frames already reach the script.
app:get_face_data_handler()

local function hat()
    local scene = app:get_current_scene()
    return scene and scene:node_with_name("hat")
end

function on_face_data(message)
    if message.event_name ~= "entire_face_data" then
        return
    end
    local node = hat()
    if not node then
        return
    end
    local track = message.on_face_track_state_change
    if track and track.state == 0 then
        node:set_visible(false)
        return
    end
    local head = message.face_headpose
    if head and head.head_pose_num > 0 then
        node:set_property_mat44("world_transform", head.head_pose_array[0])
        node:set_visible(true)
    end
end
app:get_lua_handler():register_lua_sdk_bridge("on_face_data")

app:set_script_loading_finish_handler(function()
    local node = hat()
    -- Until the first head arrives there is nowhere to put it.
    if node then
        node:set_visible(false)
    end
    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
