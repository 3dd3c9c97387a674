// Particles as quads turned toward the camera (or laid flat, or stood upright), or as points.
// u_billboardImuType: x the billboard type (0 none, 1 facing, 2 horizontal, 3 vertical), y the
// IMU type (0: z is up, 1: y is up), z 1 for GL points. Each quad vertex carries its corner and
// spin in a_tangent and the particle's velocity and speed alignment in a_bitangent; a point
// carries its size in a_tangent.w.
precision highp float;

in vec3 a_position;
in vec4 a_color0;
in vec2 a_texcoord0;
in vec4 a_tangent;
in vec4 a_bitangent;

uniform mat4 u_modelViewProj;
uniform vec4 u_cameraUp;
uniform vec4 u_modelCameraPosition;
uniform vec4 u_billboardImuType;

out vec4 v_color;
out vec2 v_texcoord;
out float f_type;

void main() {
    vec4 type = u_billboardImuType;
    vec3 position = a_position;
    vec3 camera = u_modelCameraPosition.xyz;
    vec3 camera_up = u_cameraUp.xyz;
    // Billboard types above 3 have no orientation and draw as type 0.
    if (type.x > 0.01 && type.x <= 3.01) {
        vec3 right;
        vec3 up;
        vec3 look;
        if (type.x <= 1.01) {
            look = normalize(camera - position);
            right = normalize(cross(normalize(camera_up), look));
            up = cross(look, right);
        } else if (type.x <= 2.01) {
            // Flat, facing the camera's up axis, its top turned toward the camera.
            vec3 toward = normalize(camera - position);
            float side = 1.0;
            up = vec3(0.0, 1.0, 0.0);
            if (type.y < 0.01) {
                up = normalize(vec3(toward.x, toward.y, 0.0));
                if (position.z > camera.z) side = -1.0;
            } else if (type.y < 1.01) {
                up = normalize(vec3(toward.x, 0.0, toward.z));
                if (position.y > camera.y) side = -1.0;
            }
            look = camera_up * side;
            right = cross(up, look);
        } else {
            // Upright, turning about the up axis only.
            look = normalize(camera - position);
            if (type.y < 0.01) {
                look.z = 0.0;
            } else if (type.y < 1.01) {
                look.y = 0.0;
            }
            look = normalize(look);
            up = camera_up;
            right = cross(camera_up, look);
        }
        if (a_bitangent.w > 0.999) {
            // Stretched along the velocity as the camera sees it.
            vec3 velocity = a_bitangent.xyz * a_bitangent.w;
            vec3 across = velocity - look * dot(look, velocity);
            if (length(across) > 0.1) {
                up = normalize(across);
                right = cross(up, look);
            }
        }
        mat4 basis = mat4(vec4(right, 0.0), vec4(up, 0.0), vec4(look, 0.0), vec4(position, 1.0));
        if (a_bitangent.w < 0.0001 && abs(a_tangent.w) > 0.0001) {
            float angle = a_tangent.w * 0.01745329;
            float c = cos(angle);
            float s = sin(angle);
            basis = basis * mat4(vec4(c, -s, 0.0, 0.0), vec4(s, c, 0.0, 0.0), vec4(0.0, 0.0, 1.0, 0.0),
                                 vec4(0.0, 0.0, 0.0, 1.0));
        }
        gl_Position = u_modelViewProj * basis * vec4(a_tangent.xyz, 1.0);
    } else {
        gl_Position = u_modelViewProj * vec4(position + a_tangent.xyz, 1.0);
    }
    gl_PointSize = type.z > 0.5 ? a_tangent.w : 1.0;
    v_texcoord = a_texcoord0;
    v_color = a_color0;
    f_type = type.z;
}
