/*
 * Names the cache files of the in-house promotions, writes them and turns stored or downloaded
 * picture bytes into textures. Paths come from a placement name plus, for pictures, a package
 * identifier that is checked first. Reading runs one way: GetPromoSprite builds the path, LoadPNG
 * reads the file and DecodePicture checks the size and decodes. WriteWhole is the writing side and
 * shares no state with the others except the folder layout.
 */
#include "ads/crosspromo/PromoUtils.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
// The formats the engine's textures read, nothing more: the other decoders are attack surface.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include <stb_image.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ads/crosspromo/CrossPromoDescriptor.h"
#include "engine/core/Application.h"
#include "engine/core/FileBytes.h"

namespace ads {

// The names end up in file names, so changing one orphans the files already stored under it. The
// switch has no default; a value outside the enum falls through to "Unknown".
const char* InHouseName(InHouse kind) {
  switch (kind) {
    case InHouse::TopBanner: return "TopBanner";
    case InHouse::SmartBanner: return "SmartBanner";
    case InHouse::Icon: return "Icon";
    case InHouse::Big: return "Big";
    case InHouse::Native: return "Native";
    case InHouse::InhouseAd: return "InhouseAd";
    case InHouse::AppOpen: return "AppOpen";
  }
  return "Unknown";
}

std::string Utils::GetSettingsFilePath(InHouse kind) {
  return engine::Application::persistentDataPath() + "/" + InHouseName(kind) + "_MoreApps.json";
}

std::string Utils::GetImagePath(InHouse kind, const std::string& id) {
  return ImagePathIn(engine::Application::persistentDataPath(), kind, id);
}

// Icon with "com.foo.bar" gives "<folder>/IconImagecom.foo.bar.png", while "../x" gives an empty
// path, which LoadPNG reports as unreadable.
std::string Utils::ImagePathIn(const std::string& folder, InHouse kind, const std::string& id) {
  if (!IsPackageId(id)) return {};
  return folder + "/" + InHouseName(kind) + "Image" + id + ".png";
}

PromoPicture Utils::DecodePicture(const std::string& bytes) {
  PromoPicture out;
  int w = 0, h = 0, n = 0;
  // The decoder takes its length as an int, so the size is compared before the casts below can cut
  // it short.
  if (bytes.size() > size_t(INT_MAX) ||
      !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &n)) {
    out.error = "not an image";
    return out;
  }
  if (!engine::Texture2D::SizeAllowed(w, h, kPictureLimit)) {
    out.error = engine::Texture2D::SizeRefusal(w, h, kPictureLimit);
    return out;
  }
  stbi_set_flip_vertically_on_load_thread(1);  // rows bottom first, as textures keep them
  // The final 4 asks for RGBA whatever the file holds, which is why the copy below moves w * h * 4
  // bytes; at the 2048 x 2048 limit that is 16 MiB.
  stbi_uc* data =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    // The decoder may give no reason (or a null one) for a picture its header check let through.
    const char* why = stbi_failure_reason();
    out.error = why && *why ? why : "cannot be decoded";
    return out;
  }
  out.texture = std::make_shared<engine::Texture2D>(w, h);
  std::copy(data, data + size_t(w) * h * 4, out.texture->pixels().begin());
  out.texture->repeat = false;
  stbi_image_free(data);
  return out;
}

PromoPicture Utils::LoadPNG(const std::string& path) {
  std::string bytes, reason;
  if (path.empty() || !engine::ReadFileBytes(path, &bytes, &reason))
    return {nullptr, "cannot be read (" + reason + ")"};
  return DecodePicture(bytes);
}

std::shared_ptr<engine::Texture2D> Utils::GetPromoSprite(InHouse kind, const std::string& id) {
  return LoadPNG(GetImagePath(kind, id)).texture;
}

bool Utils::WriteWhole(const std::string& path, const std::string& bytes, std::string* error) {
  static std::atomic<unsigned> serial{0};
  // Process id and counter keep simultaneous writers of one path on separate temporaries, and
  // staying beside the target keeps the rename within one folder. The inner block closes the
  // stream before the rename.
  const std::string temp = path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      *error = "cannot write " + temp;
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    *error = "cannot replace " + path + " (" + ec.message() + ")";
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace ads
