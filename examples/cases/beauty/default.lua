-- A beauty look on the tracked face: the skin smoothed, lipstick and blush painted on, the face
-- slimmed and the eyes widened, and the whole frame warmed by a colour table. The images and the
-- reshaping under res/ are laid out on the face model (tools/beauty_case_res.py writes them).
--
--   camera -> skin -> makeup -> shape -> grade -> output
--                \-> copy --/
--
-- The makeup paints in place over its first input, so the background its layers blend against
-- (its second input) is a copy of the smoothed frame, not the frame being painted. The reshaping
-- comes after the makeup, so that the makeup follows the reshaped face.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("beauty")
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
-- The lipstick's colour is a tint image multiplied into the lips.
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

fm:connect_filter_to_camera(skin)
fm:connect_filters_by_id(skin, makeup)
fm:connect_filters_by_id(skin, copy)
fm:connect_filters_by_id(copy, makeup)
fm:connect_filters_by_id(makeup, shape)
fm:connect_filters_by_id(shape, grade)
fm:connect_filter_to_output(grade)

app:set_script_loading_finish_handler(function()
    local loaded = ae.MapData()
    loaded:put_string("look", "beauty")
    app:get_lua_handler():send_message_tosdk(loaded)
end)
