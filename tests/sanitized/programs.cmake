# The test programs that run again in the sanitized tree, each a ctest entry asan_NAME of the native
# tree, with that entry's properties. Read by both trees: the sanitized one builds them, the native
# one runs them.
sanitized_program(tests/unit/file_test)
sanitized_program(tests/unit/transfer_test)
sanitized_program(tests/unit/discovery_test)
sanitized_program(tests/unit/memory_setup_test)
sanitized_program(tests/unit/setup_conformance_test)
sanitized_program(tests/unit/framework_test)
sanitized_program(tests/unit/memory_files_test)
sanitized_program(tests/unit/transfer_progress_test)
sanitized_program(tests/unit/dispatch_test)
sanitized_program(tests/unit/formats_text_test)
sanitized_program(tests/linux/linux_platform_test)
sanitized_program(tests/linux/terminal_form_test)
sanitized_program(tests/linux/device_events_test)
sanitized_program(tests/linux/json_text_test)
sanitized_program(tests/linux/send_listing_test)
sanitized_program(tests/linux/station_book_test)
sanitized_program(tests/linux/desktop_layout_test)
sanitized_program(tests/linux/language_test)
# The real program against faked printers: the terminal tests in English, through the
# catalogues, the printers', the station's and the wait's in Chinese, the texts as written.
sanitized_program(tests/linux/linux_terminal_test NO_DESKTOP LOCALE en_US
                  PRINTERS TIMEOUT 900)
sanitized_program(tests/linux/linux_printers_test NO_DESKTOP LOCALE zh_CN
                  PRINTERS TIMEOUT 900)
sanitized_program(tests/linux/linux_station_test NO_DESKTOP LOCALE zh_CN
                  PRINTERS TIMEOUT 900)
sanitized_program(tests/linux/linux_wait_test NO_DESKTOP LOCALE zh_CN
                  PRINTERS TIMEOUT 900)
# The readers of the compiled resources, over the shipped exe and its twin.
sanitized_program(tests/static/system_dlls_test)
sanitized_program(tests/static/icon_file_test)
sanitized_program(tests/static/shipped_exe_test)
# The net itself: a planted fault of each kind must end its program with the sanitizer's report.
sanitized_program(tests/sanitized/planted_heap_overflow
                  PASS_REGULAR_EXPRESSION "AddressSanitizer: heap-buffer-overflow"
                  FAIL_REGULAR_EXPRESSION "went unnoticed")
sanitized_program(tests/sanitized/planted_signed_overflow
                  PASS_REGULAR_EXPRESSION "runtime error: signed integer overflow"
                  FAIL_REGULAR_EXPRESSION "went unnoticed")
