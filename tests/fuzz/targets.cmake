# One libFuzzer target per reader of data from outside the program: fuzz_target(NAME SOURCE
# LIBRARIES...). Each has its seeds in corpus/NAME. Read by both trees: the sanitized one builds
# the targets, the native one runs them as fuzz_NAME entries.
fuzz_target(utf8 utf8_fuzz.cpp platform_linux)
fuzz_target(utf16 utf16_fuzz.cpp formats platform_linux)
fuzz_target(resource_file resource_file_fuzz.cpp formats)
fuzz_target(dialog_template dialog_template_fuzz.cpp formats)
fuzz_target(icon_directory icon_directory_fuzz.cpp formats)
fuzz_target(instance_id instance_id_fuzz.cpp discovery platform_linux)
fuzz_target(port_name port_name_fuzz.cpp discovery platform_memory platform_linux)
fuzz_target(setup_records setup_records_fuzz.cpp platform_memory platform_linux)
fuzz_target(sysfs sysfs_fuzz.cpp discovery platform_linux)
fuzz_target(json json_fuzz.cpp terminal_form platform_linux)
fuzz_target(arguments arguments_fuzz.cpp terminal_form)
fuzz_target(uevent uevent_fuzz.cpp platform_linux)
fuzz_target(serial_number serial_number_fuzz.cpp device_id)
