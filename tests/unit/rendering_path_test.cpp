// The rendering path chosen before GTK starts: the decision over what the detector finds,
// the render-node scan on a folder of stand-ins, and the GL probe on this machine's Mesa.
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <fstream>

#include "platform/rendering_path.h"
#include "test_support.h"

namespace mirabont::testing {
namespace {

using platform::RenderingFacts;
using platform::RenderNode;

const RenderNode kUsable{"/dev/dri/renderD128", true};
const RenderNode kLocked{"/dev/dri/renderD129", false};
constexpr const char* kRadeon = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)";
constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

TEST(RenderingPath, TurnsTheDmabufRendererOffOnlyWithoutAHardwareRendererAndOnlyWhenTheUserSetNothing) {
  struct Case {
    const char* name;
    RenderingFacts facts;
    bool dmabuf_off;
    const char* reason;  // part of the notice when the renderer is turned off
  };
  const Case cases[] = {
      {"no render node", {{}, {}, {}, {}}, true, "no GPU render node"},
      {"render nodes this user cannot open", {{}, {}, {kLocked}, {}}, true, "can open"},
      {"software GL", {{}, {}, {kUsable}, kLlvmpipe}, true, "llvmpipe (LLVM 15.0.6, 256 bits)"},
      {"software GL behind zink", {{}, {}, {kUsable}, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits))"}, true,
       "software"},
      {"SwiftShader", {{}, {}, {kUsable}, "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device))"}, true, "software"},
      {"softpipe", {{}, {}, {kUsable}, "softpipe"}, true, "softpipe"},
      {"no GL context on the node", {{}, {}, {kUsable}, {}}, true, "no GL context"},
      {"hardware GL", {{}, {}, {kUsable}, kRadeon}, false, ""},
      {"hardware GL on the one usable node of two", {{}, {}, {kLocked, kUsable}, kRadeon}, false, ""},
      {"NVIDIA", {{}, {}, {kUsable}, "NVIDIA GeForce RTX 3060/PCIe/SSE2"}, false, ""},
      {"virgl draws on the host's GPU", {{}, {}, {kUsable}, "virgl (AMD Radeon RX 6600)"}, false, ""},
      {"the user turned it on", {"0", {}, {}, {}}, false, ""},
      {"the user set it empty", {"", {}, {}, {}}, false, ""},
      {"the user turned it off", {"1", {}, {}, {}}, false, ""},
      {"the user set compositing only", {{}, "1", {}, {}}, false, ""},
      {"the user set compositing to 0", {{}, "0", {kUsable}, kLlvmpipe}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto choice = platform::choose_rendering_path(c.facts);
    if (!c.dmabuf_off) {
      EXPECT_TRUE(choice.set.empty());
      EXPECT_EQ(choice.notice, "");
      continue;
    }
    ASSERT_EQ(choice.set.size(), 1u);
    EXPECT_EQ(choice.set[0].first, "WEBKIT_DISABLE_DMABUF_RENDERER");
    EXPECT_EQ(choice.set[0].second, "1");
    // One line that names the fallback, why, and how to undo it.
    EXPECT_EQ(choice.notice.find('\n'), std::string::npos) << choice.notice;
    EXPECT_NE(choice.notice.find(c.reason), std::string::npos) << choice.notice;
    EXPECT_NE(choice.notice.find("WEBKIT_DISABLE_DMABUF_RENDERER=1"), std::string::npos) << choice.notice;
    EXPECT_NE(choice.notice.find("WEBKIT_DISABLE_DMABUF_RENDERER=0"), std::string::npos) << choice.notice;
  }
}

// WebKit takes any value but "0" as set, "" too.
TEST(RenderingPath, PaintsInSoftwareWhenEitherVariableTurnsItsPathOff) {
  struct Case {
    std::optional<std::string> dmabuf, compositing;
    bool software;
  };
  const Case cases[] = {
      {{}, {}, false},     {"0", {}, false}, {{}, "0", false}, {"0", "0", false}, {"1", {}, true},
      {"", {}, true},      {{}, "1", true},  {"0", "1", true}, {"1", "0", true},  {"yes", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dmabuf.value_or("(unset)") + " / " + c.compositing.value_or("(unset)"));
    EXPECT_EQ(platform::paints_in_software(c.dmabuf, c.compositing), c.software);
  }
  // The program's own fallback paints in software.
  RenderingFacts bare;
  for (const auto& [name, value] : platform::choose_rendering_path(bare).set)
    EXPECT_TRUE(platform::paints_in_software(name == "WEBKIT_DISABLE_DMABUF_RENDERER" ? std::optional(value) : std::nullopt,
                                             name == "WEBKIT_DISABLE_COMPOSITING_MODE" ? std::optional(value) : std::nullopt));
}

TEST(RenderingPath, FindsOnlyRenderNodesInNameOrderAndTriesEach) {
  TempDir temp;
  const std::string dir = temp.path().string();
  for (const char* name : {"card0", "renderD129", "controlD64", "renderD128", "by-path"})
    std::ofstream(dir + "/" + name) << "";
  // A node that cannot be opened (its target is gone).
  ASSERT_EQ(symlink((dir + "/missing").c_str(), (dir + "/renderD130").c_str()), 0);
  auto nodes = platform::find_render_nodes(dir);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].path, dir + "/renderD128");
  EXPECT_EQ(nodes[1].path, dir + "/renderD129");
  EXPECT_EQ(nodes[2].path, dir + "/renderD130");
  EXPECT_TRUE(nodes[0].usable);
  EXPECT_TRUE(nodes[1].usable);
  EXPECT_FALSE(nodes[2].usable);

  EXPECT_TRUE(platform::find_render_nodes(dir + "/missing").empty());
}

// Mesa forced to software rendering stands for a machine whose GPU driver falls back to it.
TEST(RenderingPath, TheGlProbeNamesMesasSoftwareRendererAsSoftware) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  std::optional<std::string> renderer;
  {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's driver keeps a few bytes of its own that it never frees once EGL is done.
    __lsan::ScopedDisabler mesa_allocations;
#endif
    renderer = platform::probe_gl_renderer();
  }
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  ASSERT_TRUE(renderer.has_value()) << "no EGL context on the surfaceless platform";
  EXPECT_TRUE(platform::is_software_renderer(*renderer)) << *renderer;
}

}  // namespace
}  // namespace mirabont::testing
