/* The code and read-only data that showing a document by copying it uses,
   each in pages of its own: the code before the rest of the text, the
   data beside the headers that the loader reads anyway. Written by
   bench/hot-path. */
SECTIONS
{
  .text.hot_path :
  {
    *(.text._Z10entry_textB5cxx11PKcm)
    *(.text._Z10env_lookupPKc)
    *(.text._Z10hview_mainiPPc)
    *(.text._Z10parse_argsiPPcPPKc)
    *(.text._Z11kernel_copyii)
    *(.text._Z12flush_outputv)
    *(.text._Z12open_xprintfv)
    *(.text._Z13colour_wantedv)
    *(.text._Z13decimal_valuePKc)
    *(.text._Z13find_documentPPciPKcsS2_)
    *(.text._Z13open_documentP8DocumentPKc)
    *(.text._Z13open_documentP8DocumentPKc.part.0)
    *(.text._Z13platform_exitv)
    *(.text._Z13platform_initv)
    *(.text._Z13read_documentP8DocumentPcm)
    *(.text._Z14close_documentP8Document)
    *(.text._Z15output_as_bytesv)
    *(.text._Z15resolve_settingPKcPK10ConfigSlotS0_P12ConfigSource)
    *(.text._Z16open_for_readingPKc)
    *(.text._Z17compression_namedPKc)
    *(.text._Z17dir_pattern_matchPKcS0_)
    *(.text._Z17document_is_plainPK8Document)
    *(.text._Z18build_section_listPKcPPPc)
    *(.text._Z18document_name_formPKcS0_Pm)
    *(.text._Z18probe_section_pairPKcS0_S0_)
    *(.text._Z18stdout_is_terminalv)
    *(.text._Z20resolve_section_pathv)
    *(.text._Z23document_search_patternB5cxx11PKc)
    *(.text._Z24resolve_suffix_and_pagerPPKcS1_)
    *(.text._Z28compression_extension_lengthPKc)
    *(.text._Z6finishv)
    *(.text._Z7xmallocm)
    *(.text._Z8dir_nextP9DirSearchPPKc)
    *(.text._Z9base_namePKc)
    *(.text._Z9copy_filePKc)
    *(.text._Z9dir_firstP9DirSearchRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiPPKc)
    *(.text._ZN9DirSearchD2Ev)
    *(.text._ZNKSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE5rfindEcm)
    *(.text._ZNKSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE7compareEPKc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE10_M_replaceEmmPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE14_M_replace_auxEmmmc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6resizeEmc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_appendEPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_assignERKS4_)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_createERmm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_mutateEmmPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2EOS4_)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2IS3_EEPKcRKS3_.constprop.0)
    *(.text._ZSt15set_new_handlerPFvvE)
    *(.text._ZdlPv)
    *(.text._ZdlPvm)
    *(.text._Znwm)
    *(.text.startup)
    *(.text.startup._GLOBAL__sub_I__Z13probe_sectionPKcS0_)
    *(.text.startup._GLOBAL__sub_I_eh_alloc.cc)
    *(.text.startup._GLOBAL__sub_I_system_error.cc)
    *(.text.startup.main)
    *crt1*.o(.text)
    *crtbegin*.o(.text)
  }
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + CONSTANT(MAXPAGESIZE);
}
INSERT BEFORE .text;

SECTIONS
{
  .rodata.hot_path :
  {
    *(.rodata._Z10hview_mainiPPc.str1.1)
    *(.rodata._Z13colour_wantedv.str1.1)
    *(.rodata._Z13find_documentPPciPKcsS2_.str1.1)
    *(.rodata._Z17dir_pattern_matchPKcS0_.str1.1)
    *(.rodata._Z17expand_wild_entryPKcPP8NameNode.str1.1)
    *(.rodata._Z18build_section_listPKcPPPc.str1.1)
    *(.rodata._Z18probe_section_pairPKcS0_S0_.str1.1)
    *(.rodata._Z20resolve_section_pathv.str1.1)
    *(.rodata._Z23document_search_patternB5cxx11PKc.str1.1)
    *(.rodata._Z24resolve_suffix_and_pagerPPKcS1_.str1.1)
    *(.rodata._ZN12_GLOBAL__N_1L7formatsE)
    *(.rodata._ZN12_GLOBAL__N_1L7formatsE.lto_priv.0)
    *(.rodata._ZZ18build_section_listPKcPPPcE11kSeparators)
    *(.rodata.path_separator)
    *cp-demangle*.o(.rodata.str1.1)
  }
}
INSERT AFTER .rela.plt;
