# Build-time helpers: a compiler cache when the machine has one, precompiled headers and unity
# batches.
#
# Nearly every source includes Qt, nlohmann::json, QCoro and the C++20 standard library, and parsing
# them took most of each compile. They are compiled once per library and once per test group.

option(KESTORA_PCH "Precompile the heavy common headers" ON)
option(KESTORA_UNITY "Compile the libraries' sources a few at a time in one unit" ON)
option(KESTORA_CCACHE "Compile through ccache when it is installed" ON)

if(KESTORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(KESTORA_CCACHE_PROGRAM ccache)
  if(KESTORA_CCACHE_PROGRAM)
    # Precompiled headers are cached only with these sloppiness settings. A build folder built
    # again from nothing is then nearly all hits (a clone in another folder was not: 0 of 44).
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      ${KESTORA_CCACHE_PROGRAM})
  endif()
endif()

# A header precompiled for one set of flags is silently skipped under another: make that an error
# (with -Werror) instead of a quiet slowdown.
if(KESTORA_PCH)
  add_compile_options(-Winvalid-pch)
endif()

# Standard library, Qt Core and Network, JSON: every library's sources.
set(KESTORA_PCH_BASE
  <algorithm> <chrono> <cmath> <functional> <map> <memory> <optional> <set> <string> <utility> <vector>
  <QByteArray> <QDate> <QDateTime> <QDebug> <QHash> <QList> <QMap> <QObject> <QPointer> <QSet>
  <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <nlohmann/json.hpp>)
# Coroutines and the store: the program's layers.
set(KESTORA_PCH_CORE ${KESTORA_PCH_BASE}
  <QCoroTask> <QCoroNetworkReply>
  <SQLiteCpp/Database.h> <SQLiteCpp/Statement.h> <SQLiteCpp/Transaction.h>)

set(KESTORA_PCH_WIDGETS
  <QAbstractItemModel> <QAbstractListModel> <QAbstractTableModel> <QAccessible> <QColor> <QFont>
  <QKeyEvent> <QMouseEvent> <QPainter> <QPixmap>
  <QAbstractButton> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QGridLayout>
  <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListView> <QPushButton> <QScrollArea>
  <QShortcut> <QStackedWidget> <QStyledItemDelegate> <QTableView> <QToolButton> <QVBoxLayout>
  <QWidget>)

set(KESTORA_PCH_TEST <QtTest> <QSignalSpy> <QTemporaryDir>)

# kestora_precompile(<target> <header list variables>...)
function(kestora_precompile target)
  if(NOT KESTORA_PCH)
    return()
  endif()
  set(headers)
  foreach(list ${ARGN})
    list(APPEND headers ${${list}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# kestora_reuse_precompiled(<target> <host>): the host's precompiled headers, when both are
# compiled with the same flags.
function(kestora_reuse_precompiled target host)
  if(KESTORA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()

# kestora_unity(<target> [<source> ...]): the target's sources compiled in batches, so the headers'
# templates are instantiated once a batch instead of once a source (with precompiled headers, that
# was most of a small source's compile). The sources named stay out of the batches: their file-local
# helpers share names with other sources' (a batch is one translation unit).
function(kestora_unity target)
  if(NOT KESTORA_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # Types of a source's unnamed namespace held in a coroutine frame are reported as if they came from
  # a header once the source is part of a batch; inside one batch that is not an error.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  if(ARGN)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
