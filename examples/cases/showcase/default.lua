-- The whole engine at once on the tracked face: the beauty case's look (skin smoothing, lipstick
-- and blush, reshaping, a warm grade) with the 3D world drawn over it by the engine stage:
--
--   camera -> skin -> makeup -> shape -> grade -> engine stage -> over -> output
--                \-> copy --/                 \----------------------/
--
-- The engine stage draws the world alone, over a clear background; the last stage ("over", the
-- case's own shader) lays it over the graded frame.
-- The world, on the default camera: a hat on the tracked head (its anchor follows the first head
-- pose of each face message, 1902) with sparkles rising above it, and a box that drops from the top
-- of the view beside the face onto a ground slab along the frame's bottom (a physics world with the
-- box's dynamic body and the ground's static one). A click on the hat spins it one turn about its
-- vertical axis and tells the platform. The images and models under res/ come from
-- tools/beauty_case_res.py and tools/showcase_case_res.py.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("showcase")
app:add_scene_from_json("scene.json", "showcase")
app:active_scene_by_name("showcase")

local fm = ae.FilterManager:get_instance()

local skin = fm:create_filter("SkinFilter", "beauty_skin")
fm:update_property_float(skin, "intensity_smooth", 0.9)
-- No whitening: the background keeps its colours.
fm:update_property_float(skin, "intensity_white", 0.0)

local copy = fm:create_filter("Tex2DFilter", "beauty_makeup_background")

local makeup = fm:create_filter("BeautyMakeupFilter", "beauty_makeup")
fm:update_property_int(makeup, "all_makeups/is_enable", 0)
fm:update_property_int(makeup, "lips/is_enable", 1)
fm:update_property_int(makeup, "cheeks/is_enable", 1)
fm:update_property_int(makeup, "lips/first_blend_mode", 2)
fm:update_property_path(makeup, "lips/texture_path", "res/lips_colour.png")
fm:update_property_path(makeup, "lips/mask_texture_path", "res/lips_mask.png")
fm:update_property_float(makeup, "lips/opacity", 0.9)
fm:update_property_path(makeup, "cheeks/texture_path", "res/blush.png")
fm:update_property_float(makeup, "cheeks/opacity", 0.8)

local shape = fm:create_filter("FaceBeautyFilter", "beauty_shape")
fm:update_property_path(shape, "json_path", "res/knead.json")
fm:update_property_float(shape, "faceThin", 0.7)
fm:update_property_float(shape, "eyeScale", 0.6)

local grade = fm:create_filter("LUTFilter", "beauty_grade")
fm:update_property_path(grade, "res_path", "res/grade.png")
fm:update_property_float(grade, "intensity", 0.7)

local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
local over = fm:create_filter_by_fragment_shader("Over", "showcase_over", "over.frag", 2)

fm:connect_filter_to_camera(skin)
fm:connect_filters_by_id(skin, makeup)
fm:connect_filters_by_id(skin, copy)
fm:connect_filters_by_id(copy, makeup)
fm:connect_filters_by_id(makeup, shape)
fm:connect_filters_by_id(shape, grade)
fm:connect_filters_by_id(grade, engine)
-- The graded frame is the over stage's first input, the world its second.
fm:connect_filters_by_id(grade, over)
fm:connect_filters_by_id(engine, over)
fm:connect_filter_to_output(over)

-- World units per second squared: the box falls the height of the view in under 20 frames.
GRAVITY = -12000

-- Taken now, so that the faces of the first frames already reach the script.
app:get_face_data_handler()

local function node(name)
    local scene = app:get_current_scene()
    return scene and scene:node_with_name(name)
end

function on_face_data(message)
    if message.event_name ~= "entire_face_data" then
        return
    end
    local anchor = node("hat_anchor")
    if not anchor then
        return
    end
    local track = message.on_face_track_state_change
    if track and track.state == 0 then
        anchor:set_visible(false)
        return
    end
    local head = message.face_headpose
    if head and head.head_pose_num > 0 then
        anchor:set_property_mat44("world_transform", head.head_pose_array[0])
        anchor:set_visible(true)
    end
end
app:get_lua_handler():register_lua_sdk_bridge("on_face_data")

-- Milliseconds the hat takes for its turn, and a frame's.
SPIN = 500
FRAME = 33

app:set_script_loading_finish_handler(function()
    local scene = app:get_current_scene()
    -- Until the first head arrives there is nowhere to put the hat.
    node("hat_anchor"):set_visible(false)

    -- The hat turns inside its anchor, which the head pose moves every frame.
    local hat = node("hat")
    hat:set_interaction_event_handler("click", function()
        -- The queue counts the whole interval of the frame in which an action starts, so the turn
        -- waits one frame's time to begin with the frame after the click.
        hat:get_animation_controller():create_animation_session("rigid", {
            rigid_anim_type = "rotate", rotate_to = 360, rotate_axis = ae.ARVec3(0, 1, 0), duration = SPIN,
            delay = FRAME}):play()
        local clicked = ae.MapData()
        clicked:put_string("clicked", "hat")
        app:get_lua_handler():send_message_tosdk(clicked)
    end)
    local world = scene:create_physics_world(ae.ARVec3(0, GRAVITY, 0))
    -- mass, restitution, friction: the ground does not move, and neither slab nor box bounces.
    scene:node_with_name("ground"):create_physics_body(0, 0, 0.8, "static", "box")
    scene:node_with_name("box"):create_physics_body(1, 0, 0.8, "dynamic", "box")

    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
