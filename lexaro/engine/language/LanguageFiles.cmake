# The language-support files written under <folder>CMAP/ on first start, in
# the order they are written (the configuration last), with their stored ids.
# The data comes from Debian's poppler-data, which keeps Adobe's CMaps and the
# Xpdf-family maps in Poppler's layout without file-name extensions.
set(LEXARO_POPPLER_DATA_DIR /usr/share/poppler CACHE PATH "Installed poppler-data folder")
if(NOT EXISTS ${LEXARO_POPPLER_DATA_DIR}/cidToUnicode/Adobe-Japan1)
  message(FATAL_ERROR "The language-support data comes from poppler-data: install it (scripts/deps.sh) or set LEXARO_POPPLER_DATA_DIR")
endif()

set(_data ${LEXARO_POPPLER_DATA_DIR})
set(LEXARO_LANGUAGE_FILES "")
set(_id 183)

# lexaro_language_file(<stored name under CMAP/> <source path>)
macro(lexaro_language_file name source)
  list(APPEND LEXARO_LANGUAGE_FILES "${_id}|CMAP/${name}|${source}")
  math(EXPR _id "${_id} + 1")
endmacro()

# The CMaps of one collection, stored under <folder>/CMap/ by their own names.
macro(lexaro_language_cmaps folder collection)
  foreach(_cmap ${ARGN})
    lexaro_language_file(${folder}/CMap/${_cmap} ${_data}/cMap/${collection}/${_cmap})
  endforeach()
endmacro()

lexaro_language_file(arabic/ISO-8859-6.unicodeMap ${_data}/unicodeMap/ISO-8859-6)
lexaro_language_file(cyri/Bulgarian.nameToUnicode ${_data}/nameToUnicode/Bulgarian)
lexaro_language_file(cyri/KOI8-R.unicodeMap ${_data}/unicodeMap/KOI8-R)
lexaro_language_file(greek/Greek.nameToUnicode ${_data}/nameToUnicode/Greek)
lexaro_language_file(greek/ISO-8859-7.unicodeMap ${_data}/unicodeMap/ISO-8859-7)
lexaro_language_file(hebrew/ISO-8859-8.unicodeMap ${_data}/unicodeMap/ISO-8859-8)
lexaro_language_file(hebrew/Windows-1255.unicodeMap ${_data}/unicodeMap/Windows-1255)
lexaro_language_file(japanese/Adobe-Japan1.cidToUnicode ${_data}/cidToUnicode/Adobe-Japan1)
lexaro_language_file(japanese/EUC-JP.unicodeMap ${_data}/unicodeMap/EUC-JP)
lexaro_language_file(japanese/ISO-2022-JP.unicodeMap ${_data}/unicodeMap/ISO-2022-JP)
lexaro_language_file(japanese/Shift-JIS.unicodeMap ${_data}/unicodeMap/Shift-JIS)
lexaro_language_cmaps(japanese Adobe-Japan1
  78-EUC-H 78-EUC-V 78-H 78ms-RKSJ-H 78ms-RKSJ-V 78-RKSJ-H 78-RKSJ-V 78-V 83pv-RKSJ-H 90msp-RKSJ-H
  90msp-RKSJ-V 90ms-RKSJ-H 90ms-RKSJ-UCS2 90ms-RKSJ-V 90pv-RKSJ-H 90pv-RKSJ-UCS2 90pv-RKSJ-UCS2C
  90pv-RKSJ-V Add-H Add-RKSJ-H Add-RKSJ-V Add-V Adobe-Japan1-0 Adobe-Japan1-1 Adobe-Japan1-2
  Adobe-Japan1-3 Adobe-Japan1-4 Adobe-Japan1-UCS2 EUC-H EUC-V Ext-H Ext-RKSJ-H Ext-RKSJ-V Ext-V H
  Hankaku Hiragana Katakana NWP-H NWP-V RKSJ-H RKSJ-V Roman UniJISPro-UCS2-HW-V UniJISPro-UCS2-V
  UniJISPro-UTF8-V UniJIS-UCS2-H UniJIS-UCS2-HW-H UniJIS-UCS2-HW-V UniJIS-UCS2-V UniJIS-UTF8-H
  UniJIS-UTF8-V UniJIS-UTF16-H UniJIS-UTF16-V V WP-Symbol)
lexaro_language_file(korean/Adobe-Korea1.cidToUnicode ${_data}/cidToUnicode/Adobe-Korea1)
lexaro_language_file(korean/ISO-2022-KR.unicodeMap ${_data}/unicodeMap/ISO-2022-KR)
lexaro_language_cmaps(korean Adobe-Korea1
  Adobe-Korea1-0 Adobe-Korea1-1 Adobe-Korea1-2 Adobe-Korea1-UCS2 KSC-EUC-H KSC-EUC-V KSC-H
  KSC-Johab-H KSC-Johab-V KSCms-UHC-H KSCms-UHC-HW-H KSCms-UHC-HW-V KSCms-UHC-UCS2 KSCms-UHC-V
  KSCpc-EUC-H KSCpc-EUC-UCS2 KSCpc-EUC-UCS2C KSCpc-EUC-V KSC-V UniKS-UCS2-H UniKS-UCS2-V
  UniKS-UTF8-H UniKS-UTF8-V UniKS-UTF16-H UniKS-UTF16-V)
lexaro_language_file(latin2/Latin2.unicodeMap ${_data}/unicodeMap/Latin2)
lexaro_language_file(simplified/Adobe-GB1.cidToUnicode ${_data}/cidToUnicode/Adobe-GB1)
lexaro_language_file(simplified/EUC-CN.unicodeMap ${_data}/unicodeMap/EUC-CN)
lexaro_language_file(simplified/GBK.unicodeMap ${_data}/unicodeMap/GBK)
lexaro_language_file(simplified/ISO-2022-CN.unicodeMap ${_data}/unicodeMap/ISO-2022-CN)
lexaro_language_cmaps(simplified Adobe-GB1
  Adobe-GB1-0 Adobe-GB1-1 Adobe-GB1-2 Adobe-GB1-3 Adobe-GB1-4 Adobe-GB1-UCS2 GB-EUC-H GB-EUC-V GB-H
  GBK2K-H GBK2K-V GBK-EUC-H GBK-EUC-UCS2 GBK-EUC-V GBKp-EUC-H GBKp-EUC-V GBpc-EUC-H GBpc-EUC-UCS2
  GBpc-EUC-UCS2C GBpc-EUC-V GBT-EUC-H GBT-EUC-V GBT-H GBTpc-EUC-H GBTpc-EUC-V GBT-V GB-V
  UniGB-UCS2-H UniGB-UCS2-V UniGB-UTF8-H UniGB-UTF8-V UniGB-UTF16-H UniGB-UTF16-V)
lexaro_language_file(thai/Thai.nameToUnicode ${_data}/nameToUnicode/Thai)
lexaro_language_file(thai/TIS-620.unicodeMap ${_data}/unicodeMap/TIS-620)
lexaro_language_file(traditional/Adobe-CNS1.cidToUnicode ${_data}/cidToUnicode/Adobe-CNS1)
lexaro_language_file(traditional/Big5.unicodeMap ${_data}/unicodeMap/Big5)
lexaro_language_file(traditional/Big5ascii.unicodeMap ${_data}/unicodeMap/Big5ascii)
lexaro_language_cmaps(traditional Adobe-CNS1
  Adobe-CNS1-0 Adobe-CNS1-1 Adobe-CNS1-2 Adobe-CNS1-3 Adobe-CNS1-UCS2 B5-H B5pc-H B5pc-UCS2
  B5pc-UCS2C B5pc-V B5-V CNS1-H CNS1-V CNS2-H CNS2-V CNS-EUC-H CNS-EUC-V ETen-B5-H ETen-B5-UCS2
  ETen-B5-V ETenms-B5-H ETenms-B5-V ETHK-B5-H ETHK-B5-V HKdla-B5-H HKdla-B5-V HKdlb-B5-H HKdlb-B5-V
  HKgccs-B5-H HKgccs-B5-V HKm314-B5-H HKm314-B5-V HKm471-B5-H HKm471-B5-V HKscs-B5-H HKscs-B5-V
  UniCNS-UCS2-H UniCNS-UCS2-V UniCNS-UTF8-H UniCNS-UTF8-V UniCNS-UTF16-H UniCNS-UTF16-V)
# Ids 362 and 363 are not used. The Turkish file holds the real ISO-8859-9
# map (not another copy of the configuration).
set(_id 365)
lexaro_language_file(turkish/ISO-8859-9.unicodeMap ${_data}/unicodeMap/ISO-8859-9)
set(_id 364)
lexaro_language_file(cmapfile ${PROJECT_SOURCE_DIR}/lexaro/resources/language/cmapfile)
