# cranzel_check_report(<checked> <none> <failures> <heading> <passed>): how the
# checks of this folder end. Fails with <none> when nothing was checked (the check
# would prove nothing), with <heading> and one line per entry of the list variable
# <failures> when any failed; else says <passed>.
function(cranzel_check_report checked none failures heading passed)
  if(checked EQUAL 0)
    message(FATAL_ERROR "${none}")
  endif()
  if(${failures})
    list(JOIN ${failures} "\n  " listed)
    message(FATAL_ERROR "${heading}:\n  ${listed}")
  endif()
  message(STATUS "${passed}")
endfunction()
