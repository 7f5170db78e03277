#pragma once
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace ads {

// Placement kinds; the name is part of the cache file names.
enum class InHouse {
  TopBanner = 0,
  SmartBanner = 1,
  Icon = 2,
  Big = 3,
  Native = 4,
  InhouseAd = 5,
  AppOpen = 6
};
const char* InHouseName(InHouse kind);

// A decoded promotion picture, or why there is none.
struct PromoPicture {
  std::shared_ptr<engine::Texture2D> texture;
  std::string error;
};

// The cache files in the persistent data folder.
struct Utils {
  // "<data>/<Kind>_MoreApps.json": the descriptor copy.
  static std::string GetSettingsFilePath(InHouse kind);
  // "<data>/<Kind>Image<id>.png"; empty for an id that is no package identifier, so no name from outside
  // can leave the folder.
  static std::string GetImagePath(InHouse kind, const std::string& id);
  // The same in a given folder, for work off the main thread (which must not ask the device).
  static std::string ImagePathIn(const std::string& folder, InHouse kind, const std::string& id);

  // A picture as bytes, its declared size checked from the header before a pixel is decoded (a few hundred
  // bytes can declare gigabytes). Thread-safe: it touches no engine state, so it runs off the main thread.
  static PromoPicture DecodePicture(const std::string& bytes);
  // The file at `path` read and decoded the same way; no file gives no texture. Thread-safe.
  static PromoPicture LoadPNG(const std::string& path);
  // The stored picture of a game: LoadPNG(GetImagePath(kind, id)). The decoded texture is the sprite (the
  // whole picture); no copy is made.
  static std::shared_ptr<engine::Texture2D> GetPromoSprite(InHouse kind, const std::string& id);
  // Writes `bytes` to `path` through a temporary file renamed over it, so a crash never leaves half a
  // file where a good one was. Thread-safe. False, with `error`, when it could not.
  static bool WriteWhole(const std::string& path, const std::string& bytes, std::string* error);

  // Promotion pictures are small: at most 2048 on a side, 2048² in all.
  static constexpr engine::Texture2D::SizeLimit kPictureLimit{2048, int64_t(2048) * 2048};
};

}  // namespace ads
