#include "engine/core/MappedFile.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ke {

std::shared_ptr<const MappedFile> MappedFile::open(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto fail = [&](const char* what) {
        int e = errno;
        if (fd >= 0) ::close(fd);
        if (error) *error = std::string(what) + ": " + std::system_category().message(e);
        return nullptr;
    };
    if (fd < 0) return fail("cannot open");
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot open");
    std::shared_ptr<MappedFile> file(new MappedFile);
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            ::close(fd);
            file->_map = p;
            file->_size = static_cast<size_t>(st.st_size);
            return file;
        }
    }
    // Not mappable (a pipe, a file system without mmap, a file the system sizes as empty): read.
    std::vector<uint8_t>& buf = file->_copy;
    buf.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 4096);
    size_t got = 0;
    for (;;) {
        if (got == buf.size()) buf.resize(buf.size() * 2);
        ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read");
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    buf.resize(got);
    buf.shrink_to_fit();
    file->_size = got;
    return file;
}

MappedFile::~MappedFile() {
    if (_map) ::munmap(_map, _size);
}

}  // namespace ke
