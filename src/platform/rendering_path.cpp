// The rendering path: the decision, and the detector that feeds it (render nodes by opening
// them, the GL renderer through EGL's surfaceless platform, which is where WebKit's web
// process makes its own context when no window system surface is involved).
#include "platform/rendering_path.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace mirabont::platform {
namespace {

// Unset gives nullopt, while a variable set to nothing gives an empty string;
// choose_rendering_path relies on that difference. The text is copied because a later setenv may
// invalidate the pointer getenv returned.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string lowercase(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool has_usable_node(const std::vector<RenderNode>& nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const RenderNode& node) { return node.usable; });
}

std::string dmabuf_off_notice(const std::string& reason) {
  return std::string("Mirabont: ") + reason + ", so WebKit's DMA-BUF renderer is off (" + kDmabufVariable +
         "=1); set " + kDmabufVariable + "=0 to keep it";
}

// The GL entry point the probe needs, typed as GLES declares it; taken through EGL so that
// no GL library is linked.
using GetString = const unsigned char* (*)(unsigned int name);
constexpr unsigned int kGlRenderer = 0x1F01;

}  // namespace

// Matches by substring after lowercasing, so entries in kSoftware must be lower-case themselves.
// "Mesa LLVMpipe (256 bits)", for example, becomes "mesa llvmpipe (256 bits)" and matches the
// first entry.
bool is_software_renderer(const std::string& renderer) {
  static constexpr std::array<const char*, 5> kSoftware = {"llvmpipe", "softpipe", "swrast", "swiftshader",
                                                           "software rasterizer"};
  std::string lower = lowercase(renderer);
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](const char* name) { return lower.find(name) != std::string::npos; });
}

RenderingChoice choose_rendering_path(const RenderingFacts& facts) {
  RenderingChoice choice;
  // Presence alone decides, so even "0" or "" yields an empty choice: nothing to set and no
  // notice.
  if (facts.dmabuf_variable || facts.compositing_variable) return choice;
  std::string reason;
  // Nodes are checked before the renderer because detect_rendering_facts leaves gl_renderer empty
  // when no node is usable; in the other order the notice would blame a GL context that was never
  // tried.
  if (!has_usable_node(facts.render_nodes)) {
    reason = facts.render_nodes.empty() ? "no GPU render node" : "no GPU render node that this user can open";
  } else if (!facts.gl_renderer) {
    reason = "no GL context on the GPU render node";
  } else if (is_software_renderer(*facts.gl_renderer)) {
    reason = "GL renders in software (" + *facts.gl_renderer + ")";
  } else {
    return choice;
  }
  choice.set.emplace_back(kDmabufVariable, "1");
  choice.notice = dmabuf_off_notice(reason);
  return choice;
}

bool paints_in_software(const std::optional<std::string>& dmabuf_variable,
                        const std::optional<std::string>& compositing_variable) {
  // An unset variable turns nothing off, but an empty one does, since "" differs from "0".
  auto turns_off = [](const std::optional<std::string>& value) { return value && *value != "0"; };
  return turns_off(dmabuf_variable) || turns_off(compositing_variable);
}

bool paints_in_software() { return paints_in_software(variable(kDmabufVariable), variable(kCompositingVariable)); }

std::vector<RenderNode> find_render_nodes(const std::string& folder) {
  std::vector<RenderNode> nodes;
  DIR* dir = opendir(folder.c_str());
  // A folder that is missing or can't be read gives an empty list, which the notice reports as "no
  // GPU render node".
  if (!dir) return nodes;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // Searching backwards from position 0 makes this a prefix test; it also skips ".", ".." and
    // names such as card0.
    if (name.rfind("renderD", 0) != 0) continue;
    RenderNode node{folder + "/" + name, false};
    // Opening the node tests this user's real access. A node that fails stays in the list as
    // unusable, so the notice can tell "none there" from "none that can be opened".
    int fd = open(node.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      node.usable = true;
      close(fd);
    }
    nodes.push_back(std::move(node));
  }
  closedir(dir);
  // readdir promises no order; sorting by path keeps the result stable.
  std::sort(nodes.begin(), nodes.end(), [](const RenderNode& a, const RenderNode& b) { return a.path < b.path; });
  return nodes;
}

// Each step that fails leaves the renderer empty and falls through to the cleanup for what was
// obtained before it.
std::optional<std::string> probe_gl_renderer() {
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) return std::nullopt;
  EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return std::nullopt;
  std::optional<std::string> renderer;
  if (eglInitialize(display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_ES_API)) {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // The context is made without a config, as nothing is drawn; where EGL refuses that, the
    // result is nullopt.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context != EGL_NO_CONTEXT) {
      auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
      // glGetString answers only for a current context, and its string belongs to GL, so it is
      // copied before the context goes.
      if (get_string && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (const unsigned char* text = get_string(kGlRenderer))
          renderer = std::string(reinterpret_cast<const char*>(text));
        // Released first because EGL defers destroying a context while it is still current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, context);
    }
  }
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

RenderingFacts detect_rendering_facts() {
  RenderingFacts facts;
  facts.dmabuf_variable = variable(kDmabufVariable);
  facts.compositing_variable = variable(kCompositingVariable);
  // A variable the user set decides on its own; nothing else is worth probing.
  if (facts.dmabuf_variable || facts.compositing_variable) return facts;
  facts.render_nodes = find_render_nodes();
  if (has_usable_node(facts.render_nodes)) facts.gl_renderer = probe_gl_renderer();
  return facts;
}

void apply_rendering_path() {
  RenderingChoice choice = choose_rendering_path(detect_rendering_facts());
  // The final 0 tells setenv not to overwrite, so an existing value survives here too.
  for (const auto& [name, value] : choice.set) setenv(name.c_str(), value.c_str(), 0);
  if (!choice.notice.empty()) std::fprintf(stderr, "%s\n", choice.notice.c_str());
}

}  // namespace mirabont::platform
