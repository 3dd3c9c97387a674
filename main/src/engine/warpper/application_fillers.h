// The scene side's fillers of the application's callback records, each kept beside the class
// whose work it hands to the application; scene_side_install.cpp installs them together.
#pragma once

namespace ae {

class ARApplication;
class ARBaseApplication;

void fill_scene_callbacks(ARBaseApplication& application);
void fill_arapp_scene_callbacks(ARApplication& application);
void fill_input_callbacks(ARBaseApplication& application);
void fill_music_callbacks(ARBaseApplication& application);
void fill_face_callbacks(ARApplication& application);

}  // namespace ae
