#include "storage/compound_pack.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/byte_source.h"
#include "storage/compound_writer.h"
#include "storage/cp1251.h"
#include "storage/document.h"
#include "storage/messages.h"
#include "storage/storage_error.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min below, not the macro
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qw {
namespace {

[[noreturn]] void Fail(StorageErrorKind kind, const std::string& fixed, const std::string& cause_text) {
  throw StorageError(kind, fixed + ": " + cause_text);
}

std::string PathText(const std::filesystem::path& p) {
#ifdef _WIN32
  const std::wstring w = p.native();
  return Utf16ToCp1251(std::u16string(w.begin(), w.end()));
#else
  const std::u8string s = p.u8string();
  return Utf8ToCp1251(std::string(s.begin(), s.end()));
#endif
}

#ifdef _WIN32
std::string SystemText(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string u;
  if (text) {
    for (wchar_t* p = text; *p && *p != L'\r' && *p != L'\n'; ++p) u += static_cast<char16_t>(*p);
    LocalFree(text);
  }
  return Utf16ToCp1251(u);
}
std::string LastSystemText() { return SystemText(GetLastError()); }
#else
std::string SystemText(int code) { return Utf8ToCp1251(std::strerror(code)); }
std::string LastSystemText() { return SystemText(errno); }
#endif

// Takes a tree apart level by level: the standard containers would destroy a deeply nested tree
// recursively, and the depth here comes from the file.
void Dismantle(WriterNode&& root) {
  std::vector<std::vector<WriterNode>> pending;
  pending.push_back(std::move(root.children));
  while (!pending.empty()) {
    std::vector<WriterNode> level = std::move(pending.back());
    pending.pop_back();
    for (WriterNode& n : level)
      if (!n.children.empty()) pending.push_back(std::move(n.children));
  }
}

struct TreeHolder {
  WriterNode root;
  ~TreeHolder() { Dismantle(std::move(root)); }
};

void CopyAttributes(const cfb::DirEntry& e, WriterNode& node) {
  node.clsid = e.clsid;
  node.state_bits = e.state_bits;
  node.creation_time = e.creation_time;
  node.modified_time = e.modified_time;
}

// The whole content of a stream entry; fails when the chain holds less than the declared size, since
// a copy would then silently differ from what the directory promises.
std::string ReadStream(const cfb::Document& doc, uint32_t id, const std::string& name, const std::string& path) {
  const cfb::StreamLayout layout = doc.LayoutOf(id, name);
  if (layout.available < layout.declared_size)
    throw StorageError(StorageErrorKind::ChainBroken,
                       cause::PackStreamShort(path, layout.available, layout.declared_size));
  std::string data(static_cast<size_t>(layout.declared_size), '\0');
  size_t done = 0;
  while (done < data.size()) {
    const size_t got = doc.Read(layout.sectors, layout.mini, layout.available, done,
                                reinterpret_cast<uint8_t*>(data.data()) + done, data.size() - done);
    if (got == 0) break;
    done += got;
  }
  if (done != data.size())
    throw StorageError(StorageErrorKind::ChainBroken, cause::PackStreamShort(path, done, layout.declared_size));
  return data;
}

// Reads every element reachable from the root into a writer tree. Storages are expanded from an
// explicit stack; each storage's children vector is filled completely before pointers into it are
// kept, so the pointers stay valid.
void ReadTree(const cfb::Document& doc, WriterNode& root) {
  try {
    CopyAttributes(doc.Dir().Entry(0), root);
    struct Pending {
      uint32_t entry;
      WriterNode* node;
      std::string path;
    };
    std::vector<Pending> stack;
    stack.push_back({0, &root, std::string()});
    while (!stack.empty()) {
      Pending p = std::move(stack.back());
      stack.pop_back();
      const std::vector<uint32_t>& kids = doc.Dir().Children(p.entry);
      p.node->children.reserve(kids.size());
      for (uint32_t id : kids) {
        const cfb::DirEntry& e = doc.Dir().Entry(id);
        WriterNode child;
        child.name = Utf16ToCp1251(e.name);
        const std::string path = p.path + "\\" + child.name;
        // Names travel as Windows-1251 through the writer; a name that does not come back the same
        // would be renamed by packing.
        if (Cp1251ToUtf16(child.name) != e.name)
          throw StorageError(StorageErrorKind::WriteFailed, cause::PackNameNotCp1251(path));
        child.kind = e.IsStream() ? EntryKind::Stream : EntryKind::Storage;
        CopyAttributes(e, child);
        if (e.IsStream()) child.data = ReadStream(doc, id, child.name, path);
        p.node->children.push_back(std::move(child));
      }
      for (size_t i = 0; i < kids.size(); ++i) {
        WriterNode& child = p.node->children[i];
        if (child.kind == EntryKind::Storage) stack.push_back({kids[i], &child, p.path + "\\" + child.name});
      }
    }
  } catch (const StorageError& e) {
    Fail(e.kind(), msg::kCopyToFailed, e.what());
  }
}

// Compares the copy, as the reader sees it, with the tree that was read from the original: the same
// elements under every storage (matched by name as the format compares names, then compared exactly),
// the same kind, class identifier, state bits, times, sizes and bytes.
void VerifyCopy(const WriterNode& original, const cfb::Document& copy) {
  auto differs = [](const std::string& path, const char* what) {
    Fail(StorageErrorKind::WriteFailed, msg::kCopyToFailed, cause::PackCopyDiffers(path, what));
  };
  auto compare_attributes = [&](const WriterNode& want, const cfb::DirEntry& got, const std::string& path) {
    if (want.clsid != got.clsid)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotSetClsid, cause::PackClsidDiffers(path.empty() ? "\\" : path));
    if (want.state_bits != got.state_bits) differs(path.empty() ? "\\" : path, "биты состояния");
    if (want.creation_time != got.creation_time) differs(path.empty() ? "\\" : path, "время создания");
    if (want.modified_time != got.modified_time) differs(path.empty() ? "\\" : path, "время изменения");
  };

  try {
    compare_attributes(original, copy.Dir().Entry(0), std::string());
    struct Pending {
      const WriterNode* node;
      uint32_t entry;
      std::string path;
    };
    std::vector<Pending> stack;
    stack.push_back({&original, 0, std::string()});
    while (!stack.empty()) {
      Pending p = std::move(stack.back());
      stack.pop_back();
      std::unordered_map<std::u16string, const WriterNode*> wanted;
      wanted.reserve(p.node->children.size());
      for (const WriterNode& c : p.node->children) wanted.emplace(cfb::UpperName(Cp1251ToUtf16(c.name)), &c);

      for (uint32_t id : copy.Dir().Children(p.entry)) {
        const cfb::DirEntry& e = copy.Dir().Entry(id);
        const std::string name = Utf16ToCp1251(e.name);
        const std::string path = p.path + "\\" + name;
        auto it = wanted.find(cfb::UpperName(e.name));
        if (it == wanted.end() || it->second == nullptr)
          Fail(StorageErrorKind::WriteFailed, msg::kCopyToFailed, cause::PackCopyExtra(path));
        const WriterNode& want = *it->second;
        it->second = nullptr;  // matched; a second element of the same name is extra
        if (Cp1251ToUtf16(want.name) != e.name) differs(path, "имя");
        const bool stream = want.kind == EntryKind::Stream;
        if (stream ? !e.IsStream() : !e.IsStorage()) differs(path, "тип");
        compare_attributes(want, e, path);
        if (stream) {
          if (e.size != want.data.size()) differs(path, "размер");
          if (ReadStream(copy, id, name, path) != want.data) differs(path, "содержимое");
        } else {
          stack.push_back({&want, id, path});
        }
      }
      for (const auto& [upper, left] : wanted)
        if (left != nullptr) Fail(StorageErrorKind::WriteFailed, msg::kCopyToFailed, cause::PackCopyMissing(p.path + "\\" + left->name));
    }
  } catch (const StorageError& e) {
    if (e.kind() == StorageErrorKind::WriteFailed) throw;
    // The reader failed on the copy (a damaged sibling tree or chain).
    Fail(StorageErrorKind::WriteFailed, msg::kCopyToFailed, cause::PackCopyUnreadable(e.what()));
  }
}

std::shared_ptr<cfb::Document> OpenForPacking(const std::filesystem::path& path) {
  try {
    return cfb::Document::Open(cfb::OpenFileSource(path));
  } catch (const StorageError& e) {
    Fail(e.kind(), e.kind() == StorageErrorKind::NotCompound ? msg::kNotStorageFile : msg::kCannotOpenRoot, e.what());
  }
}

// The new file in the original's folder. Removed when the object dies unless it took the
// original's place.
class TempCopy {
 public:
  TempCopy() = default;
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  ~TempCopy() {
    CloseQuietly();
    if (!path_.empty() && !moved_) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
    }
  }

  const std::filesystem::path& path() const { return path_; }
  void MarkMoved() { moved_ = true; }

#ifdef _WIN32
  void Create(const std::filesystem::path& folder, const std::filesystem::path& name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring leaf = L"." + name.native() + L".qwpack-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
      const std::filesystem::path candidate = folder / leaf;
      handle_ = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) {
        path_ = candidate;
        return;
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
         cause::PackTempCreateFailed(PathText(folder), LastSystemText()));
  }

  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handle_, bytes.data() + done, want, &put, nullptr) || put == 0)
        Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
             cause::PackTempWriteFailed(PathText(path_), LastSystemText()));
      done += put;
    }
  }

  void FlushAndClose() {
    if (!FlushFileBuffers(handle_))
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
           cause::PackTempFlushFailed(PathText(path_), LastSystemText()));
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!closed)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
           cause::PackTempWriteFailed(PathText(path_), LastSystemText()));
  }

 private:
  void CloseQuietly() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  void Create(const std::filesystem::path& folder, const std::filesystem::path& name) {
    // A hidden name that still tells whose copy it is, should a crash ever leave one behind.
    std::string pattern = (folder / ("." + name.native() + ".qwpack-XXXXXX")).native();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
           cause::PackTempCreateFailed(PathText(folder), LastSystemText()));
    path_ = pattern;
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  }

  // The original's owner and permission bits; the owner first, since changing it may clear bits.
  void TakeOwnerAndMode(const struct stat& original) {
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot, cause::PackKeepPermissions(LastSystemText()));
    if ((mine.st_uid != original.st_uid || mine.st_gid != original.st_gid) &&
        ::fchown(fd_, original.st_uid, original.st_gid) != 0)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot, cause::PackKeepOwner(LastSystemText()));
    if (::fchmod(fd_, original.st_mode & 07777) != 0)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot, cause::PackKeepPermissions(LastSystemText()));
  }

  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0)
        Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
             cause::PackTempWriteFailed(PathText(path_), put < 0 ? LastSystemText() : SystemText(ENOSPC)));
      done += static_cast<size_t>(put);
    }
  }

  void FlushAndClose() {
    if (::fsync(fd_) != 0)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
           cause::PackTempFlushFailed(PathText(path_), LastSystemText()));
    // Some file systems report a failed write only when the file is closed.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot,
           cause::PackTempWriteFailed(PathText(path_), LastSystemText()));
  }

 private:
  void CloseQuietly() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
#endif

  std::filesystem::path path_;
  bool moved_ = false;
};

}  // namespace

void PackCompoundDoc(const std::filesystem::path& path, const PackHook& hook) {
  auto step = [&](PackStep s, const std::filesystem::path& file) {
    if (hook) hook(s, file);
  };

  // A link is followed so that the rename below replaces the target, not the link.
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) target = path;  // missing or unreachable: the opening below names the cause
  const std::filesystem::path folder = target.parent_path();

#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(target.c_str());
  // Packing is a write to the file: a file marked read-only is left alone, as opening it for
  // writing would refuse.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    Fail(StorageErrorKind::AccessDenied, msg::kCannotOpenRoot, cause::PackReadOnly());
#endif

  // The exclusive lock is held from here until the copy has replaced the original (Windows: until
  // just before, see below), so no other program can open the original while it is being copied.
  std::shared_ptr<cfb::Document> original = OpenForPacking(target);

#ifdef _WIN32
  // Another name of the same file (an NTFS hard link) would keep the old content after the move. A
  // handle for the attributes alone does not conflict with the exclusive one held since the opening.
  {
    const HANDLE h = CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail(StorageErrorKind::IoError, msg::kCannotOpenRoot, LastSystemText());
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = GetFileInformationByHandle(h, &info);
    const std::string failure = known ? std::string() : LastSystemText();
    CloseHandle(h);
    if (!known) Fail(StorageErrorKind::IoError, msg::kCannotOpenRoot, failure);
    if (info.nNumberOfLinks > 1)
      Fail(StorageErrorKind::WriteFailed, msg::kCannotOpenRoot, cause::PackHardLinks(info.nNumberOfLinks));
  }
#else
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0)
    Fail(StorageErrorKind::IoError, msg::kCannotOpenRoot, LastSystemText());
  if (!S_ISREG(st.st_mode)) Fail(StorageErrorKind::IoError, msg::kCannotOpenRoot, cause::PackNotRegularFile());
  // Packing is a write to the file: a file the user may not write is left alone, as opening it for
  // writing would refuse.
  if (::access(target.c_str(), W_OK) != 0)
    Fail(StorageErrorKind::AccessDenied, msg::kCannotOpenRoot, cause::PackReadOnly());
  // Another name of the same file would keep the old content after the rename.
  if (st.st_nlink > 1) Fail(StorageErrorKind::WriteFailed, msg::kCannotOpenRoot, cause::PackHardLinks(st.st_nlink));
#endif

  TreeHolder tree;
  ReadTree(*original, tree.root);
  step(PackStep::OriginalRead, target);

  std::string bytes;
  try {
    WriterOptions options;
    options.major_version = original->GetHeader().major_version;
    bytes = BuildCompoundFile(tree.root, options);
  } catch (const StorageError& e) {
    // The writer's message already has its own fixed text; keep only the cause behind it.
    std::string text = e.what();
    const std::string lead = msg::kCannotWriteCompound + ": ";
    if (text.compare(0, lead.size(), lead) == 0) text.erase(0, lead.size());
    Fail(e.kind(), msg::kCopyToFailed, text);
  }

  TempCopy copy;
  copy.Create(folder, target.filename());
#ifndef _WIN32
  copy.TakeOwnerAndMode(st);
#endif
  copy.Write(bytes);
  std::string().swap(bytes);
  copy.FlushAndClose();
  step(PackStep::CopyWritten, copy.path());

  {
    std::shared_ptr<cfb::Document> reread;
    try {
      reread = cfb::Document::Open(cfb::OpenFileSource(copy.path()));
    } catch (const StorageError& e) {
      Fail(StorageErrorKind::WriteFailed, msg::kCannotGetClsid, cause::PackCopyUnreadable(e.what()));
    }
    VerifyCopy(tree.root, *reread);
  }
  step(PackStep::CopyVerified, copy.path());

#ifdef _WIN32
  // Windows cannot replace a file that is open; the lock goes first. A program that opens the
  // original in the short gap makes the move fail, which leaves the original as it is.
  original.reset();
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(copy.path().c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  if (!MoveFileExW(copy.path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot, cause::PackReplaceFailed(LastSystemText()));
  copy.MarkMoved();
#else
  // rename() replaces the name atomically: a reader sees the old file or the new one, never a mix.
  // The lock we hold is on the old file's inode and does not stand in the way.
  if (::rename(copy.path().c_str(), target.c_str()) != 0)
    Fail(StorageErrorKind::WriteFailed, msg::kCannotCreateRoot, cause::PackReplaceFailed(LastSystemText()));
  copy.MarkMoved();
  // Makes the new name durable. The file is already in place and complete, so a folder that cannot be
  // flushed (some file systems refuse) is no reason to call packing failed.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  original.reset();  // releases the lock (and the last handle of the old content)
#endif
  step(PackStep::Replaced, target);
}

}  // namespace qw
