# Run by CPack once it has made the zip (CPACK_POST_BUILD_SCRIPTS): Tickwell-VERSION-x64.msi
# beside it, of the zip's own files, so that both packages hold the same stripped programs.
# wixl takes the files from the folder of the .wxs, so the description, the icon and the
# unpacked zip are put together first.
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.zip$")
cmake_path(GET CPACK_PACKAGE_FILES PARENT_PATH work)
set(stage ${work}/msi)
file(REMOVE_RECURSE ${stage})
file(ARCHIVE_EXTRACT INPUT ${CPACK_PACKAGE_FILES} DESTINATION ${stage})
file(COPY_FILE ${CPACK_TICKWELL_WXS} ${stage}/tickwell.wxs)
file(COPY_FILE ${CPACK_TICKWELL_ICON} ${stage}/tickwell.ico)

# One product code per version: a package of the same version built again is the same product,
# which Windows Installer does not install a second time beside it.
string(UUID product_code NAMESPACE ${CPACK_TICKWELL_MSI_UPGRADE_CODE} NAME ${CPACK_PACKAGE_VERSION}
       TYPE SHA1 UPPER)
set(msi ${CPACK_PACKAGE_DIRECTORY}/Tickwell-${CPACK_PACKAGE_VERSION}-x64.msi)
execute_process(
  COMMAND ${CPACK_TICKWELL_WIXL} --arch x64 --output ${msi}
          --define Version=${CPACK_PACKAGE_VERSION} --define ProductCode=${product_code}
          --define UpgradeCode=${CPACK_TICKWELL_MSI_UPGRADE_CODE}
          --define Manufacturer=${CPACK_PACKAGE_VENDOR}
          --define "Summary=${CPACK_PACKAGE_DESCRIPTION_SUMMARY}"
          --define Homepage=${CPACK_PACKAGE_HOMEPAGE_URL} --define Files=${CPACK_PACKAGE_FILE_NAME}
          ${stage}/tickwell.wxs
  COMMAND_ERROR_IS_FATAL ANY)
# wixl leaves the File table's version and language empty, which would make the programs
# unversioned files to Windows Installer. Their version blocks carry the project's version and
# Japanese.
set(version "`Version` = '${CPACK_TICKWELL_FILE_VERSION}', `Language` = '1041'")
set(programs "`File` = 'Tickwell.exe' OR `File` = 'tickwell_cli.exe'")
execute_process(
  COMMAND ${CPACK_TICKWELL_MSIBUILD} ${msi} -q "UPDATE `File` SET ${version} WHERE ${programs}"
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "MSI package: ${msi}")
