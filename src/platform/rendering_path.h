#pragma once
// The web view's rendering path, chosen before GTK and WebKit start. WebKitGTK's default
// DMA-BUF renderer paints late, or on a busy machine not at all, where there is no usable GPU
// render node or the GL renderer is a software one; there the program turns it off through
// WEBKIT_DISABLE_DMABUF_RENDERER and says so in one line on standard error. A value the user
// set for either rendering variable always wins: then nothing is changed.
//
// Accelerated compositing stays on. Measured here (no /dev/dri, Mesa's llvmpipe, Xvfb, also
// with the Composite, DAMAGE, GLX or MIT-SHM extension missing): with the DMA-BUF renderer off
// every start painted, under heavy load too, and WEBKIT_DISABLE_COMPOSITING_MODE painted no
// sooner; where GL is missing altogether WebKit aborts whichever of the two is set.
//
// choose_rendering_path is the decision alone, a function of what detect_rendering_facts
// finds; apply_rendering_path sets the variables and prints the line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirabont::platform {

inline constexpr const char* kDmabufVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";
inline constexpr const char* kCompositingVariable = "WEBKIT_DISABLE_COMPOSITING_MODE";

struct RenderNode {
  std::string path;     // /dev/dri/renderD128
  bool usable = false;  // opens for reading and writing
};

struct RenderingFacts {
  // The variables as the user's environment holds them; set, even to "", counts as set.
  std::optional<std::string> dmabuf_variable;
  std::optional<std::string> compositing_variable;
  std::vector<RenderNode> render_nodes;
  // GL_RENDERER of a context made the way WebKit makes its own; nothing when no context
  // could be made, or when it was not probed (no usable render node).
  std::optional<std::string> gl_renderer;
};

struct RenderingChoice {
  std::vector<std::pair<std::string, std::string>> set;  // variables to set, in order
  std::string notice;                                    // the line for standard error; "" for none
};

// Mesa's and Google's software rasterisers, however the renderer string wraps them.
bool is_software_renderer(const std::string& renderer);

RenderingChoice choose_rendering_path(const RenderingFacts& facts);

// The render nodes in `folder` (renderD*, in name order), each tried for reading and writing.
std::vector<RenderNode> find_render_nodes(const std::string& folder = "/dev/dri");

// The renderer of a surfaceless EGL context, as WebKit's web process makes one.
std::optional<std::string> probe_gl_renderer();

// The environment and the render nodes; the GL renderer only when a render node is usable.
RenderingFacts detect_rendering_facts();

// Whether WebKit paints the page on the processor, given the two variables as they end up:
// either one set to anything but "0" turns accelerated compositing off (WebKitGTK 2.44 and
// later composite only through the DMA-BUF renderer), so every changed frame is painted in
// software. Pages that keep moving then need to move sparingly.
bool paints_in_software(const std::optional<std::string>& dmabuf_variable,
                        const std::optional<std::string>& compositing_variable);

// The same, for the variables as this process's environment holds them now.
bool paints_in_software();

// Detects, decides and sets the variables (never replacing one that is set), printing the
// notice. Call before anything starts GTK or WebKit, while the process has one thread.
void apply_rendering_path();

}  // namespace mirabont::platform
