#pragma once
// Writes the small glTF files the loader's tests read: one buffer (a data: uri in a .gltf, the BIN chunk
// of a .glb), views and accessors over it, and whatever JSON a test adds.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/render/MeshRenderer.h"

namespace engine::test {

using nlohmann::json;
namespace fs = std::filesystem;

enum ComponentType : int {
  kByte = 5120,
  kUByte = 5121,
  kShort = 5122,
  kUShort = 5123,
  kUInt = 5125,
  kFloat = 5126,
};

inline std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += digits[v >> 18], out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

// Little-endian bytes of a list of numbers of one type.
template <typename T>
std::string Bytes(const std::vector<T>& values) {
  std::string out(values.size() * sizeof(T), '\0');
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}
template <typename T>
std::string Bytes(std::initializer_list<T> values) {
  return Bytes(std::vector<T>(values));
}

class GltfWriter {
 public:
  json doc = {{"asset", {{"version", "2.0"}}}};
  std::string bin;

  // Appends `item` to the top-level array `array`; its index.
  int Add(const char* array, json item) {
    json& list = doc[array];
    if (list.is_null()) list = json::array();
    list.push_back(std::move(item));
    return static_cast<int>(list.size()) - 1;
  }
  // A view over `bytes`, placed at the next 4-byte boundary of the buffer.
  int View(const std::string& bytes, int stride = 0) {
    while (bin.size() % 4) bin += '\0';
    json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}};
    if (stride) view["byteStride"] = stride;
    bin += bytes;
    return Add("bufferViews", view);
  }
  // `extra` adds or replaces keys (byteOffset, normalized, sparse, min, max; null removes bufferView).
  int Accessor(int view, int componentType, size_t count, const char* type,
               const json& extra = json::object()) {
    json a = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
    for (auto& [key, value] : extra.items()) {
      if (value.is_null())
        a.erase(key);
      else
        a[key] = value;
    }
    return Add("accessors", a);
  }
  // Floats in a view of their own, `components` to an element (3: VEC3 with the min and max glTF asks for).
  int Floats(const std::vector<float>& values, int components) {
    static const char* types[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};
    size_t count = values.size() / size_t(components);
    json extra = json::object();
    if (components == 3 && count > 0) {
      std::vector<float> lo(values.begin(), values.begin() + 3), hi = lo;
      for (size_t i = 0; i < values.size(); ++i)
        lo[i % 3] = std::min(lo[i % 3], values[i]), hi[i % 3] = std::max(hi[i % 3], values[i]);
      extra = {{"min", lo}, {"max", hi}};
    }
    return Accessor(View(Bytes(values)), kFloat, count, types[components], extra);
  }
  int Indices(const std::vector<uint32_t>& indices, int componentType = kUShort) {
    std::string bytes;
    for (uint32_t i : indices) {
      if (componentType == kUByte) bytes += Bytes({uint8_t(i)});
      if (componentType == kUShort) bytes += Bytes({uint16_t(i)});
      if (componentType == kUInt) bytes += Bytes({i});
    }
    return Accessor(View(bytes), componentType, indices.size(), "SCALAR");
  }
  // One mesh of these primitives on one node, the only node of the default scene; the node's index.
  int MeshOnNode(const json& primitives, const json& node = json::object()) {
    int mesh = Add("meshes", {{"primitives", primitives}});
    json n = node;
    n["mesh"] = mesh;
    int index = Add("nodes", n);
    if (!doc.contains("scenes")) {
      Add("scenes", {{"nodes", json::array()}});
      doc["scene"] = 0;
    }
    doc["scenes"][0]["nodes"].push_back(index);
    return index;
  }

  // The .gltf text, the buffer inline.
  std::string Gltf() const {
    json d = doc;
    if (!bin.empty())
      d["buffers"] = {
          {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
    return d.dump();
  }
  // The .glb bytes, the buffer as its BIN chunk.
  std::string Glb() const {
    json d = doc;
    if (!bin.empty()) d["buffers"] = {{{"byteLength", bin.size()}}};
    std::string text = d.dump(), data = bin;
    while (text.size() % 4) text += ' ';
    while (data.size() % 4) data += '\0';
    auto u32 = [](size_t v) { return Bytes({uint32_t(v)}); };
    std::string chunks = u32(text.size()) + "JSON" + text;
    if (!data.empty()) chunks += u32(data.size()) + std::string("BIN\0", 4) + data;
    return "glTF" + u32(2) + u32(12 + chunks.size()) + chunks;
  }
};

// A folder of its own, the content root while it lives; gone afterwards.
class TempContent {
 public:
  explicit TempContent(const std::string& tag)
      : dir_(fs::temp_directory_path() / (tag + "_" + std::to_string(getpid()))), saved_(ContentRootPath()) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ContentRootPath() = dir_.string();
  }
  ~TempContent() {
    ContentRootPath() = saved_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Writes `bytes` as `name` inside the folder; the path to load.
  std::string Write(const std::string& name, const std::string& bytes) const {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  std::string saved_;
};

}  // namespace engine::test
