// The texts the run itself produces: the status log's lines and the words of its failures.
#pragma once

namespace orbcat {

namespace status_line {
inline constexpr const char* kConnecting = "Connecting FTP site";
inline constexpr const char* kDownloading = "Downloading astorb.dat";
inline constexpr const char* kDownloadCompleted = "Downloading completed";
inline constexpr const char* kConverting = "Converting astorb.dat";
inline constexpr const char* kConverted = "astorb.dat converted";
inline constexpr const char* kFinished = "Finished";
}  // namespace status_line

inline constexpr const char* kDownloadErrorPrefix = "Error downloading file ASTORB.DAT ";
inline constexpr const char* kInterruptedText = "Interrupted: astorb.dat and asteroid.cat were left as they were";
inline constexpr const char* kFolderBusyText = "Another run is already working in this folder";

}  // namespace orbcat
