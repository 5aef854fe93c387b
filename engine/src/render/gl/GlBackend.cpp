/*
 * Turns a frame's lists of meshes, lights and UI quads into a picture and, on request, a map of
 * object ids, using OpenGL 3.3. Init builds programs and buffers once under a current context.
 * Draw then fills a framebuffer owned by the backend: shadow map first, then opaque meshes,
 * translucent meshes and the UI; Present, ReadColor and ReadIds take their pixels from it. Shadow
 * casters, scene and canvas models share DrawMeshes, which finds its uniforms through mesh_. GL
 * state carries over from step to step, so their order matters.
 */
#include "GlBackend.h"

// Has to stand before the GL headers, which declare the functions newer than GL 1.1 only when it
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "engine/render/TextLayout.h"

namespace engine::render {

namespace {

// The fragment shader spells this number out as the size of its light arrays, so both have to
// change together.
constexpr int kMaxLights = 8;

// The locations are a contract with Upload (0 to 2) and BindInstances (3 to 11). A mat4 takes four
// locations and a mat3 three, which is why iNormal starts at 7 and iColor at 10. Colour and id are
// flat, so they reach the fragments without interpolation.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aTint;
// One instance a drawn object: its placement, its normals' matrix, its
// colour and its id.
layout(location = 3) in mat4 iModel;
layout(location = 7) in mat3 iNormal;
layout(location = 10) in vec4 iColor;
layout(location = 11) in uint iId;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vTint;
flat out vec4 vColor;
flat out uint vId;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = iNormal * aNormal;
    vTint = aTint;
    vColor = iColor;
    vId = iId;
    gl_Position = uViewProj * world;
}
)";

// Light kind 0 shines along uLightDir without falloff; the others fade with the square of the
// range left, so at half the range a quarter remains. Kind 2 also fades between cosines 0.9 and
// 0.82, about 26 to 35 degrees off its axis. Compiled plain for lit_ and with SHADOWS defined for
// shadowed_.
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vTint;
flat in vec4 vColor;
flat in uint vId;
uniform vec3 uCamera;
uniform vec3 uSky, uEquator, uGround;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uLightCount;
uniform int uLightKind[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
uniform int uNearSideOnly;
#ifdef SHADOWS
uniform int uShadowLight;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform int uShadowSoft;
uniform float uShadowTexel;
uniform float uShadowOffset;
uniform float uShadowBias;
// How much of the shadowing light reaches this point: the point is moved a
// little off its face and towards the light before it is compared, so that
// a face does not shadow itself in stripes.
float sunlit(vec3 n) {
    vec4 s = uShadowMatrix * vec4(vWorld + n * uShadowOffset, 1.0);
    vec3 c = s.xyz * 0.5 + 0.5;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    c.z -= uShadowBias;
    if (uShadowSoft == 0) return texture(uShadowMap, c);
    // Four filtered look-ups a texel off each way: a fade about three
    // texels wide.
    vec2 t = vec2(uShadowTexel, -uShadowTexel);
    return 0.25 * (texture(uShadowMap, c + vec3(t.xx, 0.0)) + texture(uShadowMap, c + vec3(t.xy, 0.0)) +
                   texture(uShadowMap, c + vec3(t.yx, 0.0)) + texture(uShadowMap, c + vec3(t.yy, 0.0)));
}
#endif
layout(location = 0) out vec4 oColor;
layout(location = 1) out uint oId;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCamera - vWorld;
    // A translucent closed mesh would show its far side through its near
    // one, blended in whatever order its triangles come: bands across it.
    if (uNearSideOnly != 0 && dot(n, toEye) < 0.0) discard;
    // Faces are drawn from both sides; light the side that is seen.
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 ambient = n.y >= 0.0 ? mix(uEquator, uSky, n.y) : mix(uEquator, uGround, -n.y);
    // Weighted so that a face in full sun and sky light shows about its own
    // colour, not a washed-out white.
    vec3 light = 0.8 * ambient;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float k = 1.0;
        if (uLightKind[i] == 0) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float a = clamp(1.0 - dist / uLightRange[i], 0.0, 1.0);
            k = a * a;
            if (uLightKind[i] == 2) k *= smoothstep(0.82, 0.9, dot(-l, uLightDir[i]));
        }
#ifdef SHADOWS
        if (i == uShadowLight) k *= sunlit(n);
#endif
        light += 0.45 * uLightColor[i] * k * max(dot(n, normalize(l)), 0.0);
    }
    vec3 c = vColor.rgb * vTint * light;
    if (uFog != 0) {
        float f = clamp((length(toEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    oColor = vec4(c, vColor.a);
    oId = vId;
}
)";

// Only depth is kept: the sun's shadow map.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The same source with a definition after its version line.
std::string WithDefine(const char* source, const char* name) {
    // GLSL wants the version line before everything else but comments and blank space, so the
    // definition goes in just after the first line break: "#version 330 core", then "#define
    // SHADOWS", then the rest.
    std::string s = source;
    const size_t line = s.find('\n') + 1;
    return s.insert(line, std::string("#define ") + name + "\n");
}

// Positions are in pixels counted from the lower left: on an 800 wide screen x = 0 lands at -1,
// 400 at 0 and 800 at 1. Depth is passed on as it is with w = 1, so it has to be in normalised
// device range already. The shape number travels as a float and is rounded back to an int.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
layout(location = 4) in vec2 aLocal;
layout(location = 5) in vec2 aSize;
layout(location = 6) in float aShape;
layout(location = 7) in uint aId;
layout(location = 8) in float aDepth;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vClip;
out vec2 vLocal;
flat out vec2 vSize;
flat out int vShape;
flat out uint vId;
void main() {
    vUv = aUv;
    vColor = aColor;
    vClip = aClip;
    vLocal = aLocal;
    vSize = aSize;
    vShape = int(aShape + 0.5);
    vId = aId;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, aDepth, 1.0);
}
)";

// Icons are drawn from distances inside the quad, so they stay sharp at any
// size; coverage below one half writes no id, so a faint tint never hides
// what is under it.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec4 vClip;
in vec2 vLocal;
flat in vec2 vSize;
flat in int vShape;
flat in uint vId;
uniform sampler2D uAtlas;
uniform int uIdPass;
layout(location = 0) out vec4 oColor;
layout(location = 1) out uint oId;
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
float edge(float d, float px) { return clamp(0.5 - d / px, 0.0, 1.0); }
float rounded(vec2 local, vec2 size, float m) {
    float r = min(0.2 * m, 24.0);
    vec2 q = abs((local - 0.5) * size) - (size * 0.5 - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    return clamp(0.5 - d, 0.0, 1.0);
}
void main() {
    vec2 f = gl_FragCoord.xy;
    if (f.x < vClip.x || f.y < vClip.y || f.x >= vClip.z || f.y >= vClip.w) discard;
    float m = max(min(vSize.x, vSize.y), 1.0);
    float px = 1.0 / m;
    // Square local coordinates centred on the quad, in units of its short side.
    vec2 p = (vLocal - 0.5) * vSize / m;
    float cover = 1.0;
    vec3 rgb = vColor.rgb;
    if (vShape == 1) {
        cover = texture(uAtlas, vUv).r;
    } else if (vShape == 2) {
        vec2 q = abs(vLocal - 0.5) * vSize;
        float border = max(1.0, 0.12 * m);
        cover = (q.x > vSize.x * 0.5 - border || q.y > vSize.y * 0.5 - border) ? 1.0 : 0.0;
    } else if (vShape == 3) {
        cover = edge(length(p) - 0.5, px);
    } else if (vShape == 4) {
        cover = rounded(vLocal, vSize, m);
    } else if (vShape == 16) {
        // A level's picture: near and far hills in the quad's colour under a
        // sky with a sun, in a rounded frame.
        cover = rounded(vLocal, vSize, m);
        rgb = mix(vec3(0.66, 0.83, 0.97), vec3(0.38, 0.62, 0.92), vLocal.y);
        if (length(p - vec2(0.22, 0.26)) < 0.09) rgb = vec3(1.0, 0.9, 0.45);
        if (vLocal.y < 0.52 + 0.07 * sin(vLocal.x * 9.0 + 1.0) + 0.04 * sin(vLocal.x * 23.0)) rgb = vColor.rgb * 0.7;
        if (vLocal.y < 0.3 + 0.09 * sin(vLocal.x * 5.0 + 2.5)) rgb = vColor.rgb;
    } else if (vShape == 5) {
        float d = min(segment(p, vec2(-0.32, -0.32), vec2(0.32, 0.32)), segment(p, vec2(-0.32, 0.32), vec2(0.32, -0.32)));
        cover = edge(d - 0.08, px);
    } else if (vShape == 6) {
        float d = min(segment(p, vec2(-0.3, 0.0), vec2(-0.08, -0.22)), segment(p, vec2(-0.08, -0.22), vec2(0.32, 0.26)));
        cover = edge(d - 0.08, px);
    } else if (vShape == 7 || vShape == 8 || vShape == 13 || vShape == 14) {
        // One triangle pointing right, turned for the other three.
        vec2 q = vShape == 7 ? vec2(-p.x, p.y) : vShape == 8 ? p : vShape == 13 ? vec2(p.y, p.x) : vec2(-p.y, p.x);
        float d = max(abs(q.y) * 1.4 + q.x * 1.0 - 0.3, -q.x - 0.3);
        cover = edge(d, px);
    } else if (vShape == 9) {
        float body = max(abs(p.x) - 0.3, abs(p.y + 0.15) - 0.22);
        float arc = abs(length(p - vec2(0.0, 0.1)) - 0.2) - 0.06;
        if (p.y < 0.1) arc = 1.0;
        cover = edge(min(body, arc), px);
    } else if (vShape == 10) {
        cover = edge(abs(length(p) - 0.42) - 0.06, px);
    } else if (vShape == 11) {
        vec2 q = vec2(abs(p.x) - 0.15, p.y);
        cover = edge(max(abs(q.x) - 0.08, abs(q.y) - 0.3), px);
    } else if (vShape == 12) {
        float d = min(max(abs(p.x) - 0.32, abs(p.y) - 0.08), max(abs(p.x) - 0.08, abs(p.y) - 0.32));
        cover = edge(d, px);
    } else if (vShape == 15) {
        // A row of five five-pointed stars, one per short side, centred.
        // Folded into half of one point's slice, a star is the side of the
        // edge from the point's tip to the notch beside it that holds the
        // centre.
        vec2 q = p - vec2(clamp(floor(p.x + 0.5), -2.0, 2.0), 0.0);
        float slice = 6.2831853 / 5.0;
        float a = abs(mod(atan(q.x, q.y) + slice * 0.5, slice) - slice * 0.5);
        vec2 w = length(q) * vec2(sin(a), cos(a));
        vec2 tip = vec2(0.0, 0.47), notch = 0.19 * vec2(sin(slice * 0.5), cos(slice * 0.5));
        vec2 along = notch - tip;
        cover = edge(dot(w - tip, normalize(vec2(-along.y, along.x))), px);
    }
    float a = vColor.a * cover;
    if (uIdPass != 0 && a < 0.5) discard;
    if (uIdPass == 0 && a <= 0.0) discard;
    oColor = vec4(rgb, a);
    oId = vId;
}
)";

// Returns 0 with the driver's log in error on failure, after deleting the shader; otherwise the
// caller owns the result.
unsigned Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 with a reason in error when either stage does not compile or the two do not fit
// together.
unsigned Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is only marked for deletion and goes when the program does,
    // so the program alone has to be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Floats in one UI vertex: position 2, uv 2, colour 4, clip 4, local 2, size 2, shape 1, id 1,
// depth 1. Init's offsets and the array filled in DrawUi follow this same order.
constexpr int kUiFloats = 19;

}  // namespace

// Needs a current context. It stops at the first failure with the reason in error, and the
// destructor deletes the members that were already set.
bool GlBackend::Init(std::string& error) {
    if (!lit_.Link(kMeshVertex, kMeshFragment, error)) return false;
    if (!shadowed_.Link(kMeshVertex, WithDefine(kMeshFragment, "SHADOWS").c_str(), error)) return false;
    if (!depth_.Link(kMeshVertex, kDepthFragment, error)) return false;
    uiProgram_ = Link(kUiVertex, kUiFragment, error);
    if (!uiProgram_) return false;
    // Only the name is made here; Stream gives the buffer its storage when there is something to
    // draw.
    glGenBuffers(1, &instanceVbo_);
    uScreen_ = glGetUniformLocation(uiProgram_, "uScreen");
    uAtlas_ = glGetUniformLocation(uiProgram_, "uAtlas");
    uIdPass_ = glGetUniformLocation(uiProgram_, "uIdPass");

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    // Each attribute pointer records the buffer bound at that moment, so the buffer has to be
    // bound before attr is used; the vertex array then remembers both.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei stride = kUiFloats * sizeof(float);
    auto attr = [&](GLuint index, GLint count, int offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    };
    attr(0, 2, 0);
    attr(1, 2, 2);
    attr(2, 4, 4);
    attr(3, 4, 8);
    attr(4, 2, 12);
    attr(5, 2, 14);
    attr(6, 1, 16);
    glEnableVertexAttribArray(7);
    glVertexAttribIPointer(7, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(17 * sizeof(float)));
    attr(8, 1, 18);
    glBindVertexArray(0);

    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // The default minifying filter expects mipmaps; the atlas has none, and without this change
    // the texture would be incomplete and its text would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL keeps an error until it is read, so one check here covers the buffer, vertex array and
    // texture calls above.
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the renderer's set-up";
        return false;
    }
    return true;
}

// Deletes GL objects, so their context has to be current still. The meshes' keys are not followed,
// so the MeshData they point to may be gone already.
GlBackend::~GlBackend() {
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (idTex_) glDeleteTextures(1, &idTex_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (atlasTex_) glDeleteTextures(1, &atlasTex_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    for (MeshProgram* p : {&lit_, &shadowed_, &depth_})
        if (p->id) glDeleteProgram(p->id);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (uiProgram_) glDeleteProgram(uiProgram_);
}

void GlBackend::Resize(int width, int height) {
    // The framebuffer is part of the test so that the first call builds it even if the size asked
    // for equals the starting one.
    if (width == width_ && height == height_ && fbo_) return;
    width_ = width;
    height_ = height;
    // The names are made once; a later size change gives the same textures and renderbuffer new
    // storage, which loses their old contents.
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &colorTex_);
        glGenTextures(1, &idTex_);
        glGenRenderbuffers(1, &depthRb_);
    }
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, idTex_);
    // Ids are kept as whole 32-bit integers, so the transfer format has to be an integer one too,
    // even with no data to send.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, width, height, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
    // Integer textures cannot be filtered, and a blend of two ids would name a third object.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, idTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
}

// Meshes go to the GPU once and are then found by address. A hit does not look at the contents
// again, so a MeshData has to keep its address and its data after its first draw.
const GlBackend::GpuMesh& GlBackend::Upload(const MeshData& mesh) {
    auto it = meshes_.find(&mesh);
    if (it != meshes_.end()) return it->second;
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array, so it has to be made while g.vao is
    // bound; drawing later needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // Unbound so that a later index buffer binding cannot change this mesh's. The instance
    // attributes are still missing here; BindInstances adds them to the same vertex array before
    // each draw.
    glBindVertexArray(0);
    g.indexCount = static_cast<int>(mesh.indices.size());
    return meshes_.emplace(&mesh, g).first->second;
}

// Items that share a mesh are drawn in one call, each an instance. Opaque
// items go mesh by mesh, nearest mesh first and near instances first within
// it; translucent ones keep their back-to-front order, batched only where
// neighbours share a mesh.
void GlBackend::DrawMeshes(const std::vector<MeshItem>& items, bool opaque) {
    // Use has to have been called before: the draw runs with the bound program, and mesh_ gives
    // the locations that belong to it.
    if (items.empty()) return;
    order_.resize(items.size());
    // Indices are sorted instead of the items, which stay untouched. For translucent items this
    // first order, the list's own, is also the final one.
    for (size_t i = 0; i < items.size(); ++i) order_[i] = static_cast<uint32_t>(i);
    groups_.clear();
    if (opaque) {
        // Sorting by mesh brings equal meshes together, so each becomes one group below. Equal
        // depths fall back to the index because std::sort does not keep the order of equals.
        std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
            const MeshItem &x = items[a], &y = items[b];
            if (x.mesh != y.mesh) return x.mesh < y.mesh;
            return x.depth != y.depth ? x.depth < y.depth : a < b;
        });
    }
    for (size_t first = 0; first < order_.size();) {
        size_t end = first + 1;
        while (end < order_.size() && items[order_[end]].mesh == items[order_[first]].mesh) ++end;
        // For opaque items the first of a run has the smallest depth, which makes it the group's
        // nearest. Translucent runs are not sorted by it: meshes A, A, B, A give the groups 0-2,
        // 2-3 and 3-4, and the last A stays apart because B has to be drawn before it.
        groups_.push_back({first, end, items[order_[first]].depth});
        first = end;
    }
    // The nearest mesh first; pointer order must not decide the picture.
    if (opaque)
        std::sort(groups_.begin(), groups_.end(), [&](const Group& a, const Group& b) {
            // At equal depth the group whose leading item comes earlier in the list goes first, so
            // the order is the same in every run.
            return a.nearest != b.nearest ? a.nearest < b.nearest : order_[a.first] < order_[b.first];
        });
    // One buffer holds the instances of all groups, in drawing order. Each takes 30 floats: model
    // matrix 16, normal matrix 9, colour 4, id 1. BindInstances reads them at these offsets.
    instances_.clear();
    for (const Group& group : groups_)
      for (size_t k = group.first; k < group.end; ++k) {
        const MeshItem& item = items[order_[k]];
        float normal[9];
        NormalMatrix(item.model, normal);
        instances_.insert(instances_.end(), item.model.m, item.model.m + 16);
        instances_.insert(instances_.end(), normal, normal + 9);
        const float color[4] = {item.color.r, item.color.g, item.color.b, item.color.a};
        instances_.insert(instances_.end(), color, color + 4);
        float idBits;
        // The id's bits are copied, not converted: a float holds whole numbers exactly only up to
        // 16777216, so 16777217 would come out as its neighbour.
        std::memcpy(&idBits, &item.id, sizeof idBits);
        instances_.push_back(idBits);
      }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    Stream(instanceVbo_, instanceCapacity_, instances_);
    // Index of the group's first instance in the buffer. It advances for skipped groups too, since
    // their instances were written as well: with groups of 3, 2 and 4 the third starts at 5 even
    // if the second has no mesh.
    size_t placed = 0;
    for (const Group& group : groups_) {
        const MeshData* mesh = items[order_[group.first]].mesh;
        const size_t count = group.end - group.first;
        if (mesh && !mesh->indices.empty()) {
            const GpuMesh& g = Upload(*mesh);
            glBindVertexArray(g.vao);
            // Set for each group, since the uniform would otherwise keep the last mesh's value.
            // The depth program has no such uniform; its location is -1, which GL ignores.
            glUniform1i(mesh_->nearSideOnly, !opaque && mesh->closed ? 1 : 0);
            BindInstances(placed);
            // With an index buffer bound the pointer is a byte offset into it, so nullptr means
            // from the first index.
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        }
        placed += count;
    }
    glBindVertexArray(0);
}

// A buffer refilled every frame keeps its storage and only grows, so the
// driver makes no new storage in steady play.
void GlBackend::Stream(unsigned buffer, size_t& capacity, const std::vector<float>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t bytes = data.size() * sizeof(float);
    // Grows to at least double: with 1000 bytes of room, 1200 needed makes 2000, while 5000 needed
    // makes 5000. The new storage starts undefined, which does no harm as the data is written from
    // the start right after.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

// GL 3.3 has no draw call that starts at a given instance, so the attribute pointers are moved
// instead: at 30 floats an instance, first = 3 starts 360 bytes in. The settings go into the bound
// vertex array, so the mesh's own has to be bound. kInstanceFloats has to equal what DrawMeshes
// writes for an item.
void GlBackend::BindInstances(size_t first) {
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    const size_t base = first * kInstanceFloats * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    auto attr = [&](GLuint index, GLint count, size_t offsetFloats) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetFloats * sizeof(float)));
        // Advances once an instance; with the default of 0 each vertex would take the next
        // object's data.
        glVertexAttribDivisor(index, 1);
    };
    // A matrix attribute is fed one column to a location: the model matrix from floats 0, 4, 8 and
    // 12, the normal matrix from 16, 19 and 22.
    for (GLuint c = 0; c < 4; ++c) attr(3 + c, 4, c * 4);
    for (GLuint c = 0; c < 3; ++c) attr(7 + c, 3, 16 + c * 3);
    attr(10, 4, 25);
    glEnableVertexAttribArray(11);
    glVertexAttribIPointer(11, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(base + 29 * sizeof(float)));
    glVertexAttribDivisor(11, 1);
}

void GlBackend::UploadAtlas() {
    int w = 0, h = 0;
    uint64_t version = 0;
    const std::vector<uint8_t>& atlas = TextLayout::Atlas(w, h, version);
    // Skips an atlas that is already on the GPU, and one whose bytes do not fill w by h, which GL
    // would read past the end of. The version is stored only after this test, so a refused atlas
    // is tried again at the next UI draw.
    if (version == atlasVersion_ || w <= 0 || h <= 0 || atlas.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        return;
    atlasVersion_ = version;
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // Rows are packed one byte a texel. With GL's default alignment of 4 a row of 510 would be
    // read as 512, and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
}

// All quads go into one vertex buffer in list order, six vertices each, so that DrawUiQuads can
// draw any run of them by index. The runs are then drawn in turn with the canvas models between
// them, later ones over earlier ones.
void GlBackend::DrawUi(const FrameLists& lists) {
    if (lists.ui.empty() && lists.uiMeshes.empty()) return;
    uiVertices_.clear();
    for (const UiQuad& q : lists.ui) {
        // Each corner holds x, y, u, v and its place inside the quad from 0 to 1,
        // counter-clockwise from the lower left.
        const float x0 = q.rect.XMin(), y0 = q.rect.YMin(), x1 = q.rect.XMax(), y1 = q.rect.YMax();
        // Glyph rows run from the atlas's top, so v grows downwards.
        const float corners[4][6] = {{x0, y0, q.u0, q.v1, 0, 0},
                                     {x1, y0, q.u1, q.v1, 1, 0},
                                     {x1, y1, q.u1, q.v0, 1, 1},
                                     {x0, y1, q.u0, q.v0, 0, 1}};
        uint32_t id = q.id;
        float idBits;
        std::memcpy(&idBits, &id, sizeof id);
        // Two triangles share the diagonal from corner 0 to corner 2.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            const float* c = corners[k];
            // The size is sent without its sign because the fragment shader measures borders,
            // corner radii and icons by the shorter side. The id travels as raw bits, as in
            // DrawMeshes, and only quads in the world carry a depth.
            const float v[kUiFloats] = {c[0], c[1], c[2], c[3], q.color.r, q.color.g, q.color.b, q.color.a,
                                        q.clip.XMin(), q.clip.YMin(), q.clip.XMax(), q.clip.YMax(), c[4], c[5],
                                        q.rect.width < 0 ? -q.rect.width : q.rect.width,
                                        q.rect.height < 0 ? -q.rect.height : q.rect.height,
                                        static_cast<float>(q.shape), idBits, q.inWorld ? q.depth : 0.0f};
            uiVertices_.insert(uiVertices_.end(), v, v + kUiFloats);
        }
    }
    UploadAtlas();
    glUseProgram(uiProgram_);
    glUniform2f(uScreen_, static_cast<float>(lists.width), static_cast<float>(lists.height));
    glUniform1i(uAtlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    Stream(uiVbo_, uiCapacity_, uiVertices_);
    // The texts standing in the world come first (under every canvas), tested
    // against the world's depth, which they leave as it is.
    size_t drawn = 0;
    while (drawn < lists.ui.size() && lists.ui[drawn].inWorld) ++drawn;
    // Counting stops at the first quad that is not in the world, so the list has to hold all world
    // texts at its front; one further back would be drawn without the depth test.
    if (drawn > 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        DrawUiQuads(lists, 0, drawn);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);
    // The quads in runs, each model of a canvas drawn where its run ends.
    for (size_t m = 0;;) {
        // A model's "before" is the number of quads under it, and the values have to rise along
        // the list. With 10 quads and models before 4, 4 and 7 this draws quads 0-3, two models,
        // quads 4-6, one model, then quads 7-9.
        const size_t upto = m < lists.uiMeshes.size() ? lists.uiMeshes[m].before : lists.ui.size();
        DrawUiQuads(lists, drawn, upto);
        drawn = upto;
        // Tested after the quads are drawn, so those above the last model are not lost, and a list
        // without models is one single run.
        if (m == lists.uiMeshes.size()) break;
        size_t end = m;
        while (end < lists.uiMeshes.size() && lists.uiMeshes[end].before == upto) ++end;
        DrawUiModels(lists, m, end);
        m = end;
        // DrawUiModels leaves the mesh program in use, no vertex array bound and the depth test
        // on. The UI program's uniforms need no second setting, as they belong to the program.
        glUseProgram(uiProgram_);
        glBindVertexArray(uiVao_);
        glDisable(GL_DEPTH_TEST);
    }
    glBindVertexArray(0);
}

void GlBackend::DrawUiQuads(const FrameLists& lists, size_t first, size_t end) {
    // Empty runs are normal, as when a model stands before the first quad.
    if (end <= first) return;
    const GLint start = static_cast<GLint>(first * 6);
    const GLsizei count = static_cast<GLsizei>((end - first) * 6);
    // Colour first, blended; then the ids of what covers at least half.
    glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Two passes, because a fragment is discarded for both outputs or for neither: the soft edge
    // of a glyph at coverage 0.3 has to tint the colour but must not claim the pixel.
    glUniform1i(uIdPass_, 0);
    glDrawArrays(GL_TRIANGLES, start, count);
    glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Without kept ids the first pass is enough, and the masks end up as they were found in both
    // cases.
    if (lists.keepIds) {
        glColorMaski(0, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glUniform1i(uIdPass_, 1);
        glDrawArrays(GL_TRIANGLES, start, count);
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
}

// The canvas's models, in screen pixels seen straight on, under an even
// light of their own (the scene's lights and fog belong to its world), each
// inside its clip, in front of every quad drawn before them.
void GlBackend::DrawUiModels(const FrameLists& lists, size_t first, size_t end) {
    // The plain program, so canvas models take no shadows. This overwrites uniforms the scene
    // used, which Draw sets again before the next scene.
    Use(lit_);
    Mat4 screen;
    // Maps pixels to clip space: on an 800 wide screen x = 200 gives 200 * 2 / 800 - 1 = -0.5.
    screen.At(0, 0) = 2.0f / static_cast<float>(lists.width);
    screen.At(0, 3) = -1;
    screen.At(1, 1) = 2.0f / static_cast<float>(lists.height);
    screen.At(1, 3) = -1;
    // A larger z is nearer to the viewer, and depths from -4096 to 4096 pixels fit; what lies
    // beyond is cut off.
    screen.At(2, 2) = -1.0f / 4096.0f;
    glUniformMatrix4fv(mesh_->viewProj, 1, GL_FALSE, screen.m);
    // The eye is put far in front of the screen's middle, so that the shader's test for the seen
    // side of a face looks almost straight on everywhere.
    glUniform3f(mesh_->camera, lists.width * 0.5f, lists.height * 0.5f, 1e5f);
    glUniform3f(mesh_->sky, 0.95f, 0.95f, 0.95f);
    glUniform3f(mesh_->equator, 0.8f, 0.8f, 0.8f);
    glUniform3f(mesh_->ground, 0.6f, 0.6f, 0.6f);
    glUniform1i(mesh_->fog, 0);
    const int kind = 0;
    // The direction the light travels: right, down and into the screen, so it comes from the upper
    // left in front. Its length is about 1. Kind 0 reads neither position nor range, so these are
    // not set.
    const float from[3] = {0.35f, -0.55f, -0.76f}, white[3] = {1, 1, 1};
    glUniform1i(mesh_->lightCount, 1);
    glUniform1iv(mesh_->lightKind, 1, &kind);
    glUniform3fv(mesh_->lightDir, 1, from);
    glUniform3fv(mesh_->lightColor, 1, white);
    // Drops the world's depth, which would otherwise hide models, and that of earlier batches. It
    // comes before the scissor test is turned on, since a clear is cut by the scissor too. Models
    // of one batch still hide each other by depth.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    for (size_t i = first; i < end; ++i) {
        const UiMesh& m = lists.uiMeshes[i];
        // Scissor and UI both count from the lower left, so the clip needs no flip; fractions of a
        // pixel are cut off.
        glScissor(static_cast<GLint>(m.clip.XMin()), static_cast<GLint>(m.clip.YMin()),
                  static_cast<GLsizei>(m.clip.width), static_cast<GLsizei>(m.clip.height));
        // One model a call, since the scissor box holds for a whole draw and each model has its
        // own clip.
        uiModel_.assign(1, m.item);
        DrawMeshes(uiModel_, true);
    }
    glDisable(GL_SCISSOR_TEST);
}

bool GlBackend::MeshProgram::Link(const char* vertex, const char* fragment, std::string& error) {
    // The full name is needed because inside the struct Link means this member, which hides the
    // free function.
    id = engine::render::Link(vertex, fragment, error);
    if (!id) return false;
    // A uniform the program does not use gets -1, and GL ignores a value set there. That is why
    // all three mesh programs can share one table, and lit_ has no shadow locations.
    auto u = [&](const char* name) { return glGetUniformLocation(id, name); };
    viewProj = u("uViewProj");
    camera = u("uCamera");
    sky = u("uSky");
    equator = u("uEquator");
    ground = u("uGround");
    fog = u("uFog");
    fogColor = u("uFogColor");
    fogRange = u("uFogRange");
    lightCount = u("uLightCount");
    lightKind = u("uLightKind");
    lightPos = u("uLightPos");
    lightDir = u("uLightDir");
    lightColor = u("uLightColor");
    lightRange = u("uLightRange");
    nearSideOnly = u("uNearSideOnly");
    shadowLight = u("uShadowLight");
    shadowMatrix = u("uShadowMatrix");
    shadowMap = u("uShadowMap");
    shadowSoft = u("uShadowSoft");
    shadowTexel = u("uShadowTexel");
    shadowOffset = u("uShadowOffset");
    shadowBias = u("uShadowBias");
    return true;
}

// The bound program and mesh_ change only together: a location from one program means nothing in
// another. The pointer does not own; it points at one of the backend's members.
void GlBackend::Use(const MeshProgram& program) {
    mesh_ = &program;
    glUseProgram(program.id);
}

// The map's texture is made again only when its size changes. It is bound
// to no texture unit while it is drawn: the driver then sees it bound anew
// when the scene samples it, and finishes this pass first (a binding kept
// from the last frame let the scene read the last frame's map).
void GlBackend::DrawShadowMap(const ShadowMap& map) {
    if (!shadowFbo_) {
        glGenFramebuffers(1, &shadowFbo_);
        glGenTextures(1, &shadowTex_);
    }
    // The shadow map uses texture unit 1, so the glyph atlas keeps unit 0.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    if (map.size != shadowSize_) {
        shadowSize_ = map.size;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, map.size, map.size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // Linear comparison: each look-up is already the hardware's 2x2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The scene reads the map through a sampler2DShadow, which needs comparison turned on. A
        // look-up then returns the lit share, where the point's depth is at most the stored one,
        // instead of a depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // This framebuffer has no colour attachment, so drawing to and reading from one are turned
        // off; otherwise GL 3.3 may call it incomplete. The setting stays with the framebuffer, so
        // once is enough.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // The map has its own size; Draw sets the viewport back to the picture's.
    glViewport(0, 0, map.size, map.size);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // A clear obeys the depth mask, so writing has to be on before the next line.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    Use(depth_);
    glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, map.matrix.m);
    // Casters go through the opaque path, nearest first, seen from the light through map.matrix.
    DrawMeshes(map.casters, true);
}

void GlBackend::Draw(const FrameLists& lists) {
    Resize(lists.width, lists.height);
    // A negative light index means that no light casts a shadow; without a camera there is no
    // scene to receive one.
    const bool shadowed = lists.hasCamera && lists.shadow.light >= 0;
    if (shadowed) DrawShadowMap(lists.shadow);
    // Bound after the shadow pass, which leaves its own framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Without ids only the colour is written: half the stores of every pixel.
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(lists.keepIds ? 2 : 1, buffers);
    glViewport(0, 0, width_, height_);
    glDisable(GL_CULL_FACE);
    // Clears are cut by the scissor box and obey the colour and depth masks, so all of these are
    // reset before the clears below.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const float clear[4] = {lists.clearColor.r, lists.clearColor.g, lists.clearColor.b, 1};
    const GLuint noId[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, clear);
    // An integer target has to be cleared with the integer call; 0 stands for no object.
    if (lists.keepIds) glClearBufferuiv(GL_COLOR, 1, noId);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Alpha has factors of its own so that an opaque picture stays opaque: 0.5 drawn over 1 gives
    // 0.5 + 1 * 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (lists.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        Use(shadowed ? shadowed_ : lit_);
        if (shadowed) {
            const ShadowMap& map = lists.shadow;
            glActiveTexture(GL_TEXTURE1);
            // Bound again here because DrawShadowMap leaves unit 1 empty. The active unit then
            // goes back to 0, which UploadAtlas counts on when it binds.
            glBindTexture(GL_TEXTURE_2D, shadowTex_);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(mesh_->shadowMap, 1);
            glUniform1i(mesh_->shadowLight, map.light);
            glUniformMatrix4fv(mesh_->shadowMatrix, 1, GL_FALSE, map.matrix.m);
            glUniform1i(mesh_->shadowSoft, map.soft ? 1 : 0);
            glUniform1f(mesh_->shadowTexel, 1.0f / static_cast<float>(map.size));
            // Both corrections follow the size of a map texel. With a texel of 0.05 and a depth
            // range of 100 the point moves 0.075 along its normal, and its depth, counted from 0
            // to 1, drops by 0.0005.
            glUniform1f(mesh_->shadowOffset, 1.5f * map.texelWorld);
            glUniform1f(mesh_->shadowBias, map.texelWorld / map.depthRange);
        }
        // The right-hand factor acts first: world to camera, then camera to clip space.
        Mat4 vp = lists.projection * lists.view;
        glUniformMatrix4fv(mesh_->viewProj, 1, GL_FALSE, vp.m);
        glUniform3f(mesh_->camera, lists.cameraPosition.x, lists.cameraPosition.y, lists.cameraPosition.z);
        glUniform3f(mesh_->sky, lists.ambientSky.r, lists.ambientSky.g, lists.ambientSky.b);
        glUniform3f(mesh_->equator, lists.ambientEquator.r, lists.ambientEquator.g, lists.ambientEquator.b);
        glUniform3f(mesh_->ground, lists.ambientGround.r, lists.ambientGround.g, lists.ambientGround.b);
        glUniform1i(mesh_->fog, lists.fog ? 1 : 0);
        glUniform3f(mesh_->fogColor, lists.fogColor.r, lists.fogColor.g, lists.fogColor.b);
        glUniform2f(mesh_->fogRange, lists.fogStart, lists.fogEnd);
        int kinds[kMaxLights] = {};
        float pos[kMaxLights * 3] = {}, dir[kMaxLights * 3] = {}, color[kMaxLights * 3] = {}, range[kMaxLights] = {};
        int n = 0;
        for (const LightItem& l : lists.lights) {
            // Lights past the eighth are left out in list order. The kept ones hold their index,
            // which the shader compares with map.light to find the one that casts the shadow.
            if (n == kMaxLights) break;
            kinds[n] = static_cast<int>(l.kind);
            pos[n * 3] = l.position.x, pos[n * 3 + 1] = l.position.y, pos[n * 3 + 2] = l.position.z;
            dir[n * 3] = l.direction.x, dir[n * 3 + 1] = l.direction.y, dir[n * 3 + 2] = l.direction.z;
            color[n * 3] = l.color.r, color[n * 3 + 1] = l.color.g, color[n * 3 + 2] = l.color.b;
            range[n] = l.range;
            ++n;
        }
        glUniform1i(mesh_->lightCount, n);
        // The arrays go over whole, with zeros in the unused places; the shader's loop stops at
        // uLightCount.
        glUniform1iv(mesh_->lightKind, kMaxLights, kinds);
        glUniform3fv(mesh_->lightPos, kMaxLights, pos);
        glUniform3fv(mesh_->lightDir, kMaxLights, dir);
        glUniform3fv(mesh_->lightColor, kMaxLights, color);
        glUniform1fv(mesh_->lightRange, kMaxLights, range);

        glDisable(GL_BLEND);
        // Opaque things come first and write depth, so that translucent ones are hidden behind
        // them and blend over a finished background.
        DrawMeshes(lists.opaque, true);
        // Translucent things tint what lies behind them but claim no pixels.
        glEnable(GL_BLEND);
        // Still tested against depth but not writing it, so one translucent thing does not hide
        // another. The mask goes back on below, as the depth clear for canvas models needs it.
        glDepthMask(GL_FALSE);
        glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawMeshes(lists.translucent, false);
        glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
    }
    // Outside the camera block, so a frame without a camera still shows its UI over the clear
    // colour.
    glEnable(GL_BLEND);
    DrawUi(lists);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Copies the last drawn picture to the window's framebuffer, stretched if the sizes differ, and
// leaves that one bound. Before the first Draw there is nothing to copy.
void GlBackend::Present(int windowWidth, int windowHeight) {
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Linear filtering is allowed because only colour is copied; GL refuses it for depth.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Waits until the GPU has carried out all commands given so far.
void GlBackend::Finish() { glFinish(); }

// Four bytes a pixel, rows from the bottom up as GL stores them, so a picture format that starts
// at the top needs them turned over. The vector is sized even when there is no framebuffer yet.
void GlBackend::ReadColor(std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The id of pixel (x, y) is at y * width_ + x, with y counted from the bottom as in ReadColor, and
// 0 where nothing claimed the pixel. Only a frame drawn with keepIds gives current ids: without it
// Draw neither clears nor writes this attachment.
void GlBackend::ReadIds(std::vector<uint32_t>& ids) {
    ids.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // An integer texture can only be read in an integer format, which also keeps the ids exact.
    glReadPixels(0, 0, width_, height_, GL_RED_INTEGER, GL_UNSIGNED_INT, ids.data());
}

}  // namespace engine::render
