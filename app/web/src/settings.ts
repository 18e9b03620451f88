// The settings the page shares with the native side, made once by the build (CMakeLists.txt)
// and handed to both halves: the product's API host, which serves the attachment downloads,
// and the two store pages of the phone app.
export const pageSettings = __MIRABONT_SETTINGS__;
