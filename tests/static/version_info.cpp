/*
 * Turns a version resource into a tree of keyed nodes, and reads the fixed part of its root.
 * DecodeVersionInfo clears the root and starts DecodeNode at offset zero. DecodeNode then recurses
 * into each child, keeping every node within the length of its parent. ByteReader records any read
 * past the data, so reads happen first and in.Ok() is checked after them. Child finds a node by
 * key in the decoded tree, and DecodeFixedFileInfo reads the root's binary value as thirteen
 * 32-bit fields.
 */
#include "version_info.h"

#include <algorithm>
#include <utility>

namespace pe {
namespace {

// 13 fields of 4 bytes each.
constexpr std::size_t kFixedFileInfoSize = 52;
// Limits recursion on nested or malicious-looking data: the root is depth 0, and any node deeper
// than 8 makes the whole decode fail.
constexpr int kMaxDepth = 8;

// Each node: total length, value length (in UTF-16 units for text, bytes otherwise), type, key,
// padding, value, padding, children up to the total length.
bool DecodeNode(ByteReader& in, std::size_t at, std::size_t end, int depth, VersionNode& node) {
  // The header is read before it is checked. A read past the data shows up in in.Ok(), and that
  // test comes first, so an empty resource fails here before length is used.
  const std::size_t length = in.U16(at);
  const std::size_t valueLength = in.U16(at + 2);
  node.type = in.U16(at + 4);
  if (!in.Ok() || length < 6 || length > end - at || depth > kMaxDepth) return false;
  // From here on, end is this node's own end, so its value and children cannot run into the node
  // that follows.
  end = at + length;
  std::size_t cursor = at + 6;
  node.key = in.Text16(cursor);
  cursor = Align4(cursor);
  if (node.type == 1) {
    for (std::size_t i = 0; i < valueLength && cursor + 2 <= end; ++i, cursor += 2) {
      const std::uint16_t unit = in.U16(cursor);
      if (unit == 0) {
        cursor += 2 * (valueLength - i);
        break;
      }
      node.text.push_back(static_cast<char16_t>(unit));
    }
  } else {
    // A binary value that would run past the node's end rejects the node.
    if (valueLength > end - cursor) return false;
    node.value = in.Slice(cursor, valueLength);
    cursor += valueLength;
  }
  // Each child starts on the next 4-byte boundary after the value or after the previous child.
  for (cursor = Align4(cursor); cursor < end && in.Ok(); cursor = Align4(cursor)) {
    VersionNode child;
    if (!DecodeNode(in, cursor, end, depth + 1, child)) return false;
    // The child decoded successfully, so its length is at least 6 and the cursor always moves
    // forward.
    cursor += in.U16(cursor);
    node.children.push_back(std::move(child));
  }
  return in.Ok();
}

}  // namespace

// Linear search that returns the first match, so a duplicate key is never found.
const VersionNode* VersionNode::Child(const std::u16string& childKey) const {
  const auto found = std::find_if(children.begin(), children.end(),
                                  [&](const VersionNode& child) { return child.key == childKey; });
  return found == children.end() ? nullptr : &*found;
}

bool DecodeVersionInfo(const Bytes& data, VersionNode& root) {
  ByteReader in(data);
  root = VersionNode{};
  return DecodeNode(in, 0, data.size(), 0, root);
}

bool DecodeFixedFileInfo(const Bytes& value, FixedFileInfo& info) {
  // Any other size, including an empty value, fails before a single field is read.
  if (value.size() != kFixedFileInfoSize) return false;
  ByteReader in(value);
  // The field pointers are listed in the order they are stored, so one loop reads each DWORD in
  // turn.
  std::uint32_t* const fields[] = {
      &info.signature,        &info.structVersion,    &info.fileVersionMs, &info.fileVersionLs,
      &info.productVersionMs, &info.productVersionLs, &info.fileFlagsMask, &info.fileFlags,
      &info.fileOs,           &info.fileType,         &info.fileSubtype,   &info.fileDateMs,
      &info.fileDateLs};
  std::size_t at = 0;
  for (std::uint32_t* field : fields) {
    *field = in.U32(at);
    at += 4;
  }
  return in.Ok();
}

}  // namespace pe
